/*
 * Hands out the version text that the build supplies as MARBLESORT_VERSION.
 */
#include "program/version.h"

const char* programVersion() { return MARBLESORT_VERSION; }
