// A small page that proves the web prefix end to end: an SDL window with the SDL renderer, a PNG through
// SDL_image, a line of TrueType through SDL_ttf, an MP3 through SDL_mixer, an XML through tinyxml2 and a
// JSON status through nlohmann-json, every frame driven by the browser's frame callback.
//
// The page reads what it did from JavaScript: window.__probe holds the status (or an error), and
// window.__probeFirstFrame the time of the first drawn frame, in ms since navigation.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr const char* kManifest = "/assets/probe.xml";

// What probe.xml names: the files to load and the line to draw.
struct Manifest {
  std::string image;
  std::string font;
  int font_size = 0;
  std::string sound;
  std::string text;
};

struct Probe {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* image = nullptr;
  SDL_Texture* text = nullptr;
  Mix_Chunk* sound = nullptr;
  nlohmann::json status;
  bool first_frame_done = false;
};

void publish(const nlohmann::json& status) {
  const std::string js = "window.__probe = " + status.dump() + ";";
  emscripten_run_script(js.c_str());
}

[[noreturn]] void fail(Probe& probe, const std::string& what) {
  probe.status["error"] = what;
  publish(probe.status);
  emscripten_force_exit(1);
  std::abort();
}

std::string attribute(const tinyxml2::XMLElement* root, const char* child, const char* name) {
  const tinyxml2::XMLElement* e = root->FirstChildElement(child);
  const char* value = e ? e->Attribute(name) : nullptr;
  return value ? value : "";
}

bool read_manifest(Manifest& m) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(kManifest) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("probe");
  if (!root) return false;
  m.image = attribute(root, "image", "file");
  m.font = attribute(root, "font", "file");
  m.sound = attribute(root, "sound", "file");
  const tinyxml2::XMLElement* font = root->FirstChildElement("font");
  if (font) font->QueryIntAttribute("size", &m.font_size);
  const tinyxml2::XMLElement* text = root->FirstChildElement("text");
  if (text && text->GetText()) m.text = text->GetText();
  return !m.image.empty() && !m.font.empty() && m.font_size > 0 && !m.sound.empty() && !m.text.empty();
}

std::string asset(const std::string& file) { return "/assets/" + file; }

void load(Probe& probe, const Manifest& m) {
  probe.image = IMG_LoadTexture(probe.renderer, asset(m.image).c_str());
  if (!probe.image) fail(probe, std::string("image: ") + IMG_GetError());
  int w = 0, h = 0;
  SDL_QueryTexture(probe.image, nullptr, nullptr, &w, &h);
  probe.status["image"] = {{"file", m.image}, {"w", w}, {"h", h}};

  TTF_Font* font = TTF_OpenFont(asset(m.font).c_str(), m.font_size);
  if (!font) fail(probe, std::string("font: ") + TTF_GetError());
  SDL_Surface* line = TTF_RenderUTF8_Blended(font, m.text.c_str(), SDL_Color{255, 255, 255, 255});
  TTF_CloseFont(font);
  if (!line) fail(probe, std::string("text: ") + TTF_GetError());
  probe.status["text"] = {{"w", line->w}, {"h", line->h}};
  probe.text = SDL_CreateTextureFromSurface(probe.renderer, line);
  SDL_FreeSurface(line);
  if (!probe.text) fail(probe, std::string("text texture: ") + SDL_GetError());

  probe.sound = Mix_LoadWAV(asset(m.sound).c_str());
  if (!probe.sound) fail(probe, std::string("sound: ") + Mix_GetError());
  probe.status["sound"] = {{"file", m.sound}, {"bytes", probe.sound->alen}};
}

void open_window_and_media(Probe& probe) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) fail(probe, std::string("SDL_Init: ") + SDL_GetError());
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) fail(probe, std::string("IMG_Init: ") + IMG_GetError());
  if (TTF_Init() != 0) fail(probe, std::string("TTF_Init: ") + TTF_GetError());
  // The browser keeps the audio context suspended until a user gesture; opening the device still works.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) fail(probe, std::string("audio: ") + Mix_GetError());

  probe.window = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
  if (!probe.window) fail(probe, std::string("window: ") + SDL_GetError());
  probe.renderer = SDL_CreateRenderer(probe.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!probe.renderer) fail(probe, std::string("renderer: ") + SDL_GetError());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(probe.renderer, &info);
  probe.status["renderer"] = info.name;
}

void draw(Probe& probe) {
  SDL_SetRenderDrawColor(probe.renderer, 24, 40, 72, 255);
  SDL_RenderClear(probe.renderer);
  int w = 0, h = 0;
  SDL_QueryTexture(probe.image, nullptr, nullptr, &w, &h);
  const SDL_Rect image{(kWidth - w) / 2, (kHeight - h) / 2, w, h};
  SDL_RenderCopy(probe.renderer, probe.image, nullptr, &image);
  SDL_QueryTexture(probe.text, nullptr, nullptr, &w, &h);
  const SDL_Rect text{(kWidth - w) / 2, kHeight / 4, w, h};
  SDL_RenderCopy(probe.renderer, probe.text, nullptr, &text);
  SDL_RenderPresent(probe.renderer);
}

// One browser frame: events, then a drawing. A click plays the sound (and so resumes the audio context).
void frame(void* arg) {
  Probe& probe = *static_cast<Probe*>(arg);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) {
      const int channel = Mix_PlayChannel(-1, probe.sound, 0);
      probe.status["played"] = channel >= 0;
      publish(probe.status);
    }
  }
  draw(probe);
  if (!probe.first_frame_done) {
    probe.first_frame_done = true;
    emscripten_run_script("window.__probeFirstFrame = performance.now();");
  }
}

}  // namespace

int main() {
  static Probe probe;
  Manifest manifest;
  if (!read_manifest(manifest)) fail(probe, std::string("manifest: cannot read ") + kManifest);
  probe.status["xml"] = {{"text", manifest.text}};
  open_window_and_media(probe);
  load(probe, manifest);
  publish(probe.status);
  // 0 = the browser's own frame rate; never returns, the browser calls frame() from now on.
  emscripten_set_main_loop_arg(frame, &probe, 0, 1);
  return 0;
}
