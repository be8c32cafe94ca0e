// JavaScript the game's page links in (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL draws its canvas at this many canvas pixels a page pixel. The page chooses it (Module.drawingDensity
  // in shell.html): on a high-density phone, the art's own resolution rather than the display's.
  emscripten_get_device_pixel_ratio: function() {
    return Module['drawingDensity'] ? Module['drawingDensity']() : (window.devicePixelRatio || 1);
  },
});
