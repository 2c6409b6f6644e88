#include "platform/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace sound_test {

namespace {

int16_t sample(const std::string& wav, size_t i) {
    const auto* b = reinterpret_cast<const unsigned char*>(wav.data() + 44 + 2 * i);
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

int sign_changes(const std::string& wav, size_t from, size_t to) {
    int changes = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((sample(wav, i - 1) < 0) != (sample(wav, i) < 0)) ++changes;
    return changes;
}

TEST(Sound, ToneImageHeader) {
    const std::string& wav = wav_tone();
    ASSERT_EQ(wav.size(), 11068u);
    const unsigned char header[44] = {
        'R', 'I', 'F', 'F', 0x34, 0x2B, 0, 0,  // 36 + 11024
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
        1, 0,                                   // PCM
        1, 0,                                   // one channel
        0x22, 0x56, 0, 0,                       // 22050 samples a second
        0x44, 0xAC, 0, 0,                       // 44100 bytes a second
        2, 0, 16, 0,                            // block size, bits per sample
        'd', 'a', 't', 'a', 0x10, 0x2B, 0, 0,  // 11024 bytes of samples
    };
    EXPECT_EQ(wav.substr(0, 44), std::string(reinterpret_cast<const char*>(header), 44));
    EXPECT_EQ(&wav_tone(), &wav);  // made once
    EXPECT_EQ(wav_tone(), wav);
}

TEST(Sound, ToneSamples) {
    const std::string& wav = wav_tone();
    // Values worked out apart from the program: the first note from sample 0, the second from 1984.
    const std::pair<size_t, int16_t> known[] = {
        {0, 0},     {1, 16},       {50, -87},      {132, 6837},    {133, 6432},    {500, -923},
        {1983, 127}, {1984, 0},    {1985, 24},     {2184, -1819},  {2984, -2776},  {5511, -96},
    };
    for (auto [i, v] : known) EXPECT_EQ(sample(wav, i), v) << "sample " << i;
    // 880 Hz for 1984 samples and 1318.5 Hz for 3528 cross zero about twice a cycle.
    EXPECT_NEAR(sign_changes(wav, 0, 1984), 158, 3);
    EXPECT_NEAR(sign_changes(wav, 1984, 5512), 422, 3);
    int peak = 0;
    for (size_t i = 0; i < 5512; ++i) peak = std::max(peak, std::abs(int(sample(wav, i))));
    EXPECT_LT(peak, 9000);
    EXPECT_GT(peak, 7000);
}

TEST(Sound, EveryKindIsAWaveImageSdlReads) {
    for (int kind : {0, 1, 2, 3, 4, -1}) {
        const std::string& wav = sound_wav(kind);
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        ASSERT_NE(SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len), nullptr) << kind << ": " << SDL_GetError();
        EXPECT_EQ(spec.freq, 22050) << kind;
        EXPECT_EQ(spec.format, AUDIO_S16LSB) << kind;
        EXPECT_EQ(spec.channels, 1) << kind;
        EXPECT_EQ(len, wav.size() - 44) << kind;
        EXPECT_GT(len, 2000u) << kind;
        SDL_FreeWAV(buf);
    }
    EXPECT_EQ(&sound_wav(3), &wav_tone());
    EXPECT_EQ(&sound_wav(4), &sound_wav(0));  // any other kind: the default beep
    EXPECT_NE(sound_wav(1), sound_wav(2));
    EXPECT_NE(sound_wav(1), sound_wav(0));
}

TEST(Sound, PlayingGoesToTheOutputOrSilentlyToTheDevice) {
    std::vector<std::pair<int, size_t>> played;
    set_sound_output([&](int kind, const std::string& wav) { played.push_back({kind, wav.size()}); });
    play_sound(3);
    play_sound(1);
    set_sound_output(nullptr);
    EXPECT_EQ(played, (std::vector<std::pair<int, size_t>>{{3, 11068}, {1, sound_wav(1).size()}}));

    // With no sound card (the dummy driver) playing neither fails nor waits.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NO_THROW(play_sound(3));
    EXPECT_NO_THROW(play_sound(2));
}

}  // namespace

}  // namespace sound_test
