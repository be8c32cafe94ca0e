#pragma once
// The state dump's `globals` (every process-wide global by its name) and `store` (every persisted key).
void registerShellDumpSections();
