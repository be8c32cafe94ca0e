#pragma once
// The state dump's `globals` (every process-wide global by its name), `store` (every persisted key),
// `focus` (the control the keys would press, while its ring shows) and `saving`.
void registerShellDumpSections();
