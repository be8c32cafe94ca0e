// The cases of a kept window picture (kept_picture_cases.h) on OpenGL: Mesa's, through SDL's offscreen
// video driver and EGL, so no display is needed. A suite of its own: Mesa's driver leaves allocations
// behind when it is unloaded, which a leak check would lay at the suite's door.
#include "kept_picture_cases.h"

namespace {

using namespace sdltest::kept;

INSTANTIATE_TEST_SUITE_P(OpenGl, WindowPicture, ::testing::Values(kOpenGl), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(OpenGl, WindowSpans, ::testing::Values(kOpenGl), testsupport::ParamName());
INSTANTIATE_TEST_SUITE_P(OpenGl, WindowSpanChange, ::testing::ValuesIn(spanCases(kOpenGl)), testsupport::ParamName());

}  // namespace
