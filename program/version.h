#pragma once
// The game's version, as the package and the software-centre entry carry it (written once, in the
// package's changelog, and handed to the build by CMake).

/// "1.0.0" and the like.
[[nodiscard]] const char* programVersion();
