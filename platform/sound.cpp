#include "platform/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

constexpr int rate = 22050;

// One note: n samples of a sine of the given angular step (radians per second), faded in over
// 132.3 samples (6 ms) and decaying to exp(-4) at its end, at an amplitude of 9000; each sample
// the truncation of the product towards zero.
void add_note(std::vector<int16_t>& out, int n, double radians_per_second) {
    for (int i = 0; i < n; ++i) {
        double v = std::min(i / 132.3, 1.0) * std::exp(-4.0 * i / n) * 9000 * std::sin(i / 22050.0 * radians_per_second);
        out.push_back(static_cast<int16_t>(v));
    }
}

void add_silence(std::vector<int16_t>& out, int n) { out.insert(out.end(), static_cast<size_t>(n), 0); }

constexpr double two_pi = 6.283185307179586;

// The beeps that stand in for the system's: a low double knock for a warning, a high ping for
// information, a short middle note otherwise.
std::vector<int16_t> beep_samples(int kind) {
    std::vector<int16_t> s;
    if (kind == 1) {
        add_note(s, 2205, two_pi * 440);
        add_silence(s, 662);
        add_note(s, 3308, two_pi * 392);
    } else if (kind == 2) {
        add_note(s, 3308, two_pi * 1046.5);
    } else {
        add_note(s, 2646, two_pi * 660);
    }
    return s;
}

struct Player {
    std::mutex mutex;
    std::function<void(int, const std::string&)> output;
    bool tried = false;
    SDL_AudioDeviceID device = 0;

    bool open() {
        if (tried) return device != 0;
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16LSB;
        want.channels = 1;
        want.samples = 1024;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!device) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    ~Player() {
        if (device) {
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
};

Player& player() {
    static Player p;
    return p;
}

}  // namespace

std::string wav_image(const std::vector<int16_t>& samples) {
    const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
    std::string s;
    s.reserve(44 + data_size);
    s += "RIFF";
    put32(s, 36 + data_size);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);         // PCM
    put16(s, 1);         // one channel
    put32(s, rate);      // samples per second
    put32(s, rate * 2);  // bytes per second
    put16(s, 2);         // block size
    put16(s, 16);        // bits per sample
    s += "data";
    put32(s, data_size);
    for (int16_t v : samples) put16(s, static_cast<uint16_t>(v));
    return s;
}

const std::string& wav_tone() {
    static const std::string image = [] {
        std::vector<int16_t> s;
        s.reserve(5512);
        for (int i = 0; i < 1984; ++i) {
            double v = std::min(i / 132.3, 1.0) * std::exp(-4.0 * i / 1984) * 9000 *
                       std::sin(i / 22050.0 * 5529.203070318031);
            s.push_back(static_cast<int16_t>(v));
        }
        for (int j = 0; j < 3528; ++j) {
            double v = std::min(j / 132.3, 1.0) * std::exp(-4.0 * j / 3528) * 9000 *
                       std::sin(j / 22050.0 * 8284.379827516277);
            s.push_back(static_cast<int16_t>(v));
        }
        return wav_image(s);
    }();
    return image;
}

const std::string& sound_wav(int kind) {
    if (kind == 3) return wav_tone();
    static const std::string warning = wav_image(beep_samples(1));
    static const std::string information = wav_image(beep_samples(2));
    static const std::string beep = wav_image(beep_samples(0));
    return kind == 1 ? warning : kind == 2 ? information : beep;
}

void play_sound(int kind) {
    const std::string& wav = sound_wav(kind);
    Player& p = player();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.output) {
        p.output(kind, wav);
        return;
    }
    if (!p.open()) return;
    // Like an asynchronous system sound: a new one replaces what is still playing.
    SDL_ClearQueuedAudio(p.device);
    SDL_QueueAudio(p.device, wav.data() + 44, static_cast<Uint32>(wav.size() - 44));
}

void set_sound_output(std::function<void(int kind, const std::string& wav)> output) {
    Player& p = player();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.output = std::move(output);
}
