#pragma once
// libsodium made ready once per process before its first use; false when it cannot start
// (no source of randomness), and then nothing that needs it may run.
bool sodium_ready();
