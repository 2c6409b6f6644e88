#pragma once
// The program's sounds: short tones made in memory as WAVE images (mono, 22050 samples a
// second, 16-bit) and played without waiting. Kinds: 1 warning, 2 information, 3 the tone
// played after a save, any other number the default beep. Silent when there is no audio
// device.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The generated tone: an 880 Hz note of 0.09 s then a 1318.5 Hz note of 0.16 s, each faded in
// over 6 ms and decaying; 11068 bytes, made on the first call, the same bytes on every call.
const std::string& wav_tone();

// The WAVE image of a sound kind (the tone for 3, a beep of our own for the others).
const std::string& sound_wav(int kind);

// A RIFF/WAVE image of 16-bit mono samples at 22050 per second.
std::string wav_image(const std::vector<int16_t>& samples);

// Plays the sound of the kind; a sound still playing is cut off. Never fails.
void play_sound(int kind);

// Tests and quiet runs: every sound goes to this function instead of the audio device
// (an empty function restores the device).
void set_sound_output(std::function<void(int kind, const std::string& wav)> output);
