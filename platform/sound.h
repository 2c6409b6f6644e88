#pragma once
// Short sounds made in memory: the system-style beeps and one generated two-note tone.
// Silent when there is no audio device.
#include <string>

enum class BeepKind { Default, Asterisk, Exclamation };

void play_beep(BeepKind kind);
// The generated tone, played without waiting.
void play_tone();
// The RIFF/WAVE image of the tone (built once).
const std::string& wav_tone();
