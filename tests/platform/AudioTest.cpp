/*
 * Drives the audio layer through PulledAudioBackend, from which a test pulls interleaved 16-bit
 * stereo frames on demand, so each mixed sample can be checked exactly. The fixture opens a device
 * on that backend, makes buffers from a PCM format and bytes written through Lock and Unlock, and
 * reads back the left channel of the mix. Most tests play at 22050 Hz and depend on sample-exact
 * results: format conversion, summing and limiting, attenuation, rate changes, looping, stopping,
 * wrapped locks and shared samples. Others check what the device refuses, and how backend steps
 * that fail reach the caller.
 */
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "tests/support/MixerProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Platform;

namespace {

// Builds a consistent PCM format: blockAlign is bytes per frame and the byte rate follows from it,
// so (2, 16, 22050) gives 4 and 88200. formatTag keeps its default, which the "not PCM" case
// overrides.
AudioFormat Pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate)
{
    AudioFormat format;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.samplesPerSecond = rate;
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.averageBytesPerSecond = rate * format.blockAlign;
    return format;
}

// Little-endian bytes, low byte first: -1000 (0xFC18) becomes 0x18, 0xFC.
std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> bytes;
    for (std::int16_t sample : samples) {
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(sample) >> 8) & 0xFF));
    }
    return bytes;
}

// Default flags for MakeBuffer; without them SetVolume and SetFrequency return ControlUnavailable,
// as the plain buffer below shows.
constexpr std::uint32_t Controls = AudioBufferFlag::ControlVolume | AudioBufferFlag::ControlFrequency;

class AudioLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AudioDevice::Create(backend, &device), AudioCode::Ok); }

    // Uses EXPECT because the helper returns a value. If CreateBuffer fails it returns null and
    // writes nothing.
    std::unique_ptr<AudioBuffer> MakeBuffer(const AudioFormat& format, const std::vector<std::uint8_t>& bytes,
                                            std::uint32_t flags = Controls)
    {
        AudioBufferDescription description;
        description.flags = flags;
        description.bufferBytes = static_cast<std::uint32_t>(bytes.size());
        description.format = &format;
        std::unique_ptr<AudioBuffer> buffer;
        EXPECT_EQ(device->CreateBuffer(description, &buffer), AudioCode::Ok);
        if (buffer)
            Write(*buffer, 0, bytes);
        return buffer;
    }

    // Copies into both pieces of the lock; the second piece is non-empty only when the range wraps
    // past the end of the buffer.
    static void Write(AudioBuffer& buffer, std::uint32_t offset, const std::vector<std::uint8_t>& bytes)
    {
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0, secondBytes = 0;
        ASSERT_EQ(buffer.Lock(offset, static_cast<std::uint32_t>(bytes.size()), &first, &firstBytes, &second,
                              &secondBytes),
                  AudioCode::Ok);
        std::memcpy(first, bytes.data(), firstBytes);
        if (secondBytes)
            std::memcpy(second, bytes.data() + firstBytes, secondBytes);
        ASSERT_EQ(buffer.Unlock(first, firstBytes, second, secondBytes), AudioCode::Ok);
    }

    // Left channel of the next frames.
    std::vector<std::int16_t> PullLeft(std::uint32_t frames)
    {
        // Pull returns left-right pairs, so the even indices hold the left channel.
        std::vector<std::int16_t> mixed = backend.Pull(frames);
        std::vector<std::int16_t> left;
        for (size_t i = 0; i < mixed.size(); i += 2)
            left.push_back(mixed[i]);
        return left;
    }

    static std::uint32_t Status(const AudioBuffer& buffer)
    {
        std::uint32_t status = 0;
        EXPECT_EQ(buffer.GetStatus(&status), AudioCode::Ok);
        return status;
    }

    // The backend is declared before the device, so it is destroyed after the device, whose
    // deletion releases it (see BackendRefusingAStepFailsThatStep).
    PulledAudioBackend backend;
    std::unique_ptr<AudioDevice> device;
};

TEST_F(AudioLayerTest, MixesSampleFormatsIntoSignedStereo)
{
    // 8-bit unsigned mono, 16-bit mono and 16-bit stereo at the output rate
    // come out unchanged at 0 dB; mono feeds both channels.
    auto eightBit = MakeBuffer(Pcm(1, 8, 22050), {128, 255, 0, 192});
    ASSERT_EQ(eightBit->Play(0), AudioCode::Ok);
    // 8-bit unsigned samples become (v - 128) x 256: 128 gives 0, 255 gives 32512, 0 gives -32768
    // and 192 gives 16384.
    EXPECT_EQ(backend.Pull(4), (std::vector<std::int16_t>{0, 0, 32512, 32512, -32768, -32768, 16384, 16384}));

    auto mono = MakeBuffer(Pcm(1, 16, 22050), Pcm16({1000, -1000, 32767}));
    ASSERT_EQ(mono->Play(0), AudioCode::Ok);
    EXPECT_EQ(backend.Pull(3), (std::vector<std::int16_t>{1000, 1000, -1000, -1000, 32767, 32767}));

    auto stereo = MakeBuffer(Pcm(2, 16, 22050), Pcm16({100, -200, 300, -400}));
    ASSERT_EQ(stereo->Play(0), AudioCode::Ok);
    // Two stereo frames, then silence once the buffer has ended.
    EXPECT_EQ(backend.Pull(3), (std::vector<std::int16_t>{100, -200, 300, -400, 0, 0}));
}

TEST_F(AudioLayerTest, SumsVoicesAndLimitsTheSum)
{
    // 60000 is beyond full scale: the limiter's gain drops at once to
    // 32000 / 60000, so the frame leaves at its ceiling of 32000. The gain
    // then returns toward 1 with a 40 ms time constant, 1/882 of the way
    // per frame at 22050 Hz: -60000 brings it back to 32000 / 60000, and
    // 300 leaves at 300 x (1 - (1 - 32000 / 60000) x e^(-1/882)) = 160.2.
    auto a = MakeBuffer(Pcm(1, 16, 22050), Pcm16({30000, -30000, 100}));
    auto b = MakeBuffer(Pcm(1, 16, 22050), Pcm16({30000, -30000, 200}));
    a->Play(0);
    b->Play(0);
    EXPECT_EQ(PullLeft(3), (std::vector<std::int16_t>{32000, -32000, 160}));

    // Within full scale, at either end, the sum leaves unchanged once the
    // gain is back at 1.
    PullLeft(22050);
    auto c = MakeBuffer(Pcm(1, 16, 22050), Pcm16({20000, -20000, 1}));
    auto d = MakeBuffer(Pcm(1, 16, 22050), Pcm16({12767, -12768, 2}));
    c->Play(0);
    d->Play(0);
    // 20000 + 12767 = 32767 and -20000 - 12768 = -32768, exactly full scale at each end, so the
    // limiter leaves them alone.
    EXPECT_EQ(PullLeft(3), (std::vector<std::int16_t>{32767, -32768, 3}));
}

TEST_F(AudioLayerTest, VolumeIsAttenuationInHundredthsOfDecibel)
{
    struct Case {
        std::int32_t volume;
        std::int16_t expected;
    };
    // The volume is read as hundredths of a decibel: -2000 is -20 dB, a factor of 1/10, giving
    // 2000. -600 is 10^(-0.3) = 0.5012, giving 10024. -4000 is 1/100, giving 200. -10000 is 10^-5,
    // giving 0.2, which rounds to 0.
    const Case cases[] = {{0, 20000}, {-2000, 2000}, {-600, 10024}, {-4000, 200}, {-10000, 0}};
    for (const Case& c : cases) {
        auto buffer = MakeBuffer(Pcm(1, 16, 22050), Pcm16({20000, 20000}));
        ASSERT_EQ(buffer->SetVolume(c.volume), AudioCode::Ok);
        buffer->Play(0);
        EXPECT_EQ(PullLeft(1)[0], c.expected) << "volume " << c.volume;
    }
}

TEST_F(AudioLayerTest, FrequencySetsThePaceOfThePlayedCountAndThePitch)
{
    // A 1 kHz sine of 0.5 s at 22050 Hz: at frequency f it is read at
    // f / 22050 frames per output frame and sounds at 1 kHz x f / 22050,
    // resampled band-limited, so at its full level.
    const std::uint32_t frames = 11025;
    auto buffer = MakeBuffer(Pcm(1, 16, 22050), TestSupport::LittleEndian(TestSupport::Sine(1000, 22050, 16000, frames)));
    struct Case {
        std::uint32_t frequency;
        std::uint64_t playedAfter2205;
        double pitch;
    };
    // Played frames after 2205 output frames are 2205 x f / 22050, truncated: 11025 gives 1102.5,
    // so 1102, and 33075 gives 3307. The pitch is 1000 x f / 22050.
    const Case cases[] = {{11025, 1102, 500}, {33075, 3307, 1500}, {44100, 4410, 2000}, {22050, 2205, 1000}};
    for (const Case& c : cases) {
        // The same buffer serves every case, so position and played count are reset first and the
        // voice is stopped at the end of each case.
        ASSERT_EQ(buffer->SetCurrentPosition(0), AudioCode::Ok);
        buffer->SetPlayedFrames(0);
        ASSERT_EQ(buffer->SetFrequency(c.frequency), AudioCode::Ok);
        buffer->Play(0);
        std::vector<std::int16_t> left = PullLeft(2205);
        EXPECT_EQ(buffer->GetPlayedFrames(), c.playedAfter2205) << "frequency " << c.frequency;
        left = PullLeft(2205);  // settled, the buffer not yet at its end
        const std::vector<double> mixed(left.begin(), left.end());
        // The tone's level at the expected pitch, relative to the 16000 amplitude written, must be
        // within 0.1 dB of full level.
        EXPECT_NEAR(TestSupport::Decibels(TestSupport::ToneAmplitude(mixed, c.pitch, 22050) / 16000), 0.0, 0.1)
            << "frequency " << c.frequency;
        buffer->Stop();
    }

    // Back at the output rate the voice is copied from its clock again,
    // sample for sample; 0 restores the format's rate.
    auto fast = MakeBuffer(Pcm(1, 16, 44100), Pcm16({0, 10, 20, 30, 40, 50}));
    fast->Play(0);
    PullLeft(2);
    EXPECT_EQ(fast->GetPlayedFrames(), 4u);
    ASSERT_EQ(fast->SetFrequency(22050), AudioCode::Ok);
    EXPECT_EQ(PullLeft(2), (std::vector<std::int16_t>{40, 50}));
    std::uint32_t frequency = 0;
    ASSERT_EQ(fast->SetFrequency(AudioFrequencyOriginal), AudioCode::Ok);
    fast->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
}

TEST_F(AudioLayerTest, OnceStopsAtTheEndAndLoopingWraps)
{
    auto once = MakeBuffer(Pcm(1, 16, 22050), Pcm16({1, 2, 3}));
    once->Play(0);
    // A voice played once is followed by silence. After it ends, its status is 0, its played count
    // is 3 and its position is back at 0.
    EXPECT_EQ(PullLeft(5), (std::vector<std::int16_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(Status(*once), 0u);
    EXPECT_EQ(once->GetPlayedFrames(), 3u);
    std::uint32_t position = 99;
    once->GetCurrentPosition(&position);
    EXPECT_EQ(position, 0u);

    auto looping = MakeBuffer(Pcm(1, 16, 22050), Pcm16({1, 2, 3}));
    looping->Play(AudioPlayLooping);
    // A looping voice wraps back to its first frame, and its played count keeps growing past the
    // buffer's length.
    EXPECT_EQ(PullLeft(7), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(Status(*looping), AudioStatus::Playing | AudioStatus::Looping);
    EXPECT_EQ(looping->GetPlayedFrames(), 7u);
}

TEST_F(AudioLayerTest, PlayWhilePlayingOnlyChangesLoopingAndStopKeepsThePosition)
{
    auto buffer = MakeBuffer(Pcm(1, 16, 22050), Pcm16({1, 2, 3, 4}));
    buffer->Play(AudioPlayLooping);
    EXPECT_EQ(PullLeft(2), (std::vector<std::int16_t>{1, 2}));
    buffer->Play(0);  // no restart: plays on to the end and stops
    EXPECT_EQ(PullLeft(3), (std::vector<std::int16_t>{3, 4, 0}));

    buffer->Play(0);
    PullLeft(1);
    // Positions are in bytes: one 16-bit mono frame played leaves the position at 2. After Stop
    // the voice is silent, and Play resumes at the second sample.
    ASSERT_EQ(buffer->Stop(), AudioCode::Ok);
    std::uint32_t position = 0;
    buffer->GetCurrentPosition(&position);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(PullLeft(1), (std::vector<std::int16_t>{0}));
    buffer->Play(0);
    EXPECT_EQ(PullLeft(1), (std::vector<std::int16_t>{2}));

    // Byte 6 is frame 3, the sample 4. Byte 8 is the buffer's size and is refused.
    ASSERT_EQ(buffer->SetCurrentPosition(6), AudioCode::Ok);
    EXPECT_EQ(PullLeft(1), (std::vector<std::int16_t>{4}));
    EXPECT_EQ(buffer->SetCurrentPosition(8), AudioCode::InvalidParameter);
}

TEST_F(AudioLayerTest, LockHandsOutTheTwoPiecesOfAWrappingRange)
{
    auto buffer = MakeBuffer(Pcm(1, 8, 22050), std::vector<std::uint8_t>(8, 128));
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    // In an 8-byte buffer, 4 bytes from offset 6 split into bytes 6 and 7 and bytes 0 and 1.
    ASSERT_EQ(buffer->Lock(6, 4, &first, &firstBytes, &second, &secondBytes), AudioCode::Ok);
    EXPECT_EQ(firstBytes, 2u);
    EXPECT_EQ(secondBytes, 2u);
    EXPECT_EQ(static_cast<std::uint8_t*>(first)[0], 128);  // current contents
    std::memset(first, 200, firstBytes);
    std::memset(second, 100, secondBytes);
    // A second lock while one is held is refused.
    EXPECT_EQ(buffer->Lock(0, 1, &first, &firstBytes, &second, &secondBytes), AudioCode::InvalidCall);
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), AudioCode::Ok);

    ASSERT_EQ(buffer->Lock(0, 8, &first, &firstBytes, &second, &secondBytes), AudioCode::Ok);
    EXPECT_EQ(secondBytes, 0u);
    EXPECT_EQ(second, nullptr);
    const std::vector<std::uint8_t> contents(static_cast<std::uint8_t*>(first), static_cast<std::uint8_t*>(first) + 8);
    // The bytes written through both pieces are in place after Unlock; the middle four keep their
    // earlier 128.
    EXPECT_EQ(contents, (std::vector<std::uint8_t>{100, 100, 128, 128, 128, 128, 200, 200}));
    ASSERT_EQ(buffer->Unlock(first, 0, nullptr, 0), AudioCode::Ok);

    EXPECT_EQ(buffer->Lock(8, 1, &first, &firstBytes, &second, &secondBytes), AudioCode::InvalidParameter);
    EXPECT_EQ(buffer->Lock(0, 9, &first, &firstBytes, &second, &secondBytes), AudioCode::InvalidParameter);
    // Unlock with no lock held is refused.
    EXPECT_EQ(buffer->Unlock(first, 1, nullptr, 0), AudioCode::InvalidCall);
}

TEST_F(AudioLayerTest, ALocksCopyIsHeldOnlyUntilUnlock)
{
    // A static sound is written through one lock of its whole size; a copy
    // kept after it would hold the samples twice.
    const std::uint32_t size = 1 << 20;
    auto buffer = MakeBuffer(Pcm(1, 16, 22050), std::vector<std::uint8_t>(size, 0));
    // LockCopyBytes is zero when no lock is held, and covers at least the locked range while one
    // is.
    EXPECT_EQ(buffer->LockCopyBytes(), 0u);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    ASSERT_EQ(buffer->Lock(0, size, &first, &firstBytes, &second, &secondBytes), AudioCode::Ok);
    EXPECT_GE(buffer->LockCopyBytes(), size);
    std::memset(first, 7, firstBytes);
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), AudioCode::Ok);
    EXPECT_EQ(buffer->LockCopyBytes(), 0u);

    // A wrapped lock of the last two and first two bytes reads the 7s written before. Unlocking
    // with zero lengths writes nothing back but still releases the copy.
    ASSERT_EQ(buffer->Lock(size - 2, 4, &first, &firstBytes, &second, &secondBytes), AudioCode::Ok);
    EXPECT_EQ(static_cast<std::uint8_t*>(first)[0], 7);
    EXPECT_EQ(static_cast<std::uint8_t*>(second)[1], 7);
    ASSERT_EQ(buffer->Unlock(first, 0, second, 0), AudioCode::Ok);
    EXPECT_EQ(buffer->LockCopyBytes(), 0u);
}

TEST_F(AudioLayerTest, DuplicatesShareSamplesButNotTheirState)
{
    auto original = MakeBuffer(Pcm(1, 16, 22050), Pcm16({10, 20, 30, 40}));
    original->SetVolume(-2000);
    original->SetFrequency(11025);
    original->Play(AudioPlayLooping);
    PullLeft(3);

    std::unique_ptr<AudioBuffer> copy;
    ASSERT_EQ(device->DuplicateBuffer(*original, &copy), AudioCode::Ok);
    // The duplicate starts stopped at position 0, at the format's 22050 Hz and at volume 0,
    // whatever state the original had.
    EXPECT_EQ(Status(*copy), 0u);
    std::uint32_t position = 1, frequency = 0;
    std::int32_t volume = 1;
    copy->GetCurrentPosition(&position);
    copy->GetFrequency(&frequency);
    copy->GetVolume(&volume);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(volume, 0);

    // A write through the original is heard through the copy; releasing the
    // original leaves the copy playing.
    Write(*original, 0, Pcm16({1000, 2000}));
    original.reset();
    copy->Play(0);
    // The bytes written through the original are heard through the copy, which keeps playing after
    // the original is released.
    EXPECT_EQ(PullLeft(5), (std::vector<std::int16_t>{1000, 2000, 30, 40, 0}));
}

TEST_F(AudioLayerTest, RefusesValuesOutsideTheDeviceLimits)
{
    auto buffer = MakeBuffer(Pcm(1, 16, 22050), Pcm16({0, 0}));
    struct VolumeCase {
        std::int32_t volume;
        AudioResult expected;
    };
    // Volume is accepted from 0 down to -10000. Frequency is accepted as 0, which means the
    // format's rate, or from 100 to 100000.
    for (const VolumeCase& c : {VolumeCase{1, AudioCode::InvalidParameter}, VolumeCase{0, AudioCode::Ok},
                                VolumeCase{-10000, AudioCode::Ok},
                                VolumeCase{-10001, AudioCode::InvalidParameter}})
        EXPECT_EQ(buffer->SetVolume(c.volume), c.expected) << c.volume;
    struct FrequencyCase {
        std::uint32_t frequency;
        AudioResult expected;
    };
    for (const FrequencyCase& c :
         {FrequencyCase{0, AudioCode::Ok}, FrequencyCase{99, AudioCode::InvalidParameter},
          FrequencyCase{100, AudioCode::Ok}, FrequencyCase{100000, AudioCode::Ok},
          FrequencyCase{100001, AudioCode::InvalidParameter}})
        EXPECT_EQ(buffer->SetFrequency(c.frequency), c.expected) << c.frequency;

    auto plain = MakeBuffer(Pcm(1, 16, 22050), Pcm16({0, 0}), 0);
    EXPECT_EQ(plain->SetVolume(0), AudioCode::ControlUnavailable);
    EXPECT_EQ(plain->SetFrequency(0), AudioCode::ControlUnavailable);
}

TEST_F(AudioLayerTest, RefusesBadBufferSizesAndFormats)
{
    struct Case {
        const char* what;
        AudioFormat format;
        std::uint32_t bytes;
        AudioResult expected;
    };
    AudioFormat notPcm = Pcm(1, 16, 22050);
    notPcm.formatTag = 3;
    AudioFormat badAlign = Pcm(2, 16, 22050);
    badAlign.blockAlign = 2;
    // Of the sizes checked, 4 bytes is accepted and 3 is refused, as is 0x10000000. Formats must
    // be PCM with one or two channels, 8 or 16 bits, a non-zero rate and a matching blockAlign.
    const Case cases[] = {
        {"smallest", Pcm(1, 8, 22050), 4, AudioCode::Ok},
        {"too small", Pcm(1, 8, 22050), 3, AudioCode::InvalidParameter},
        {"too large", Pcm(1, 8, 22050), 0x10000000, AudioCode::InvalidParameter},
        {"no channels", Pcm(0, 16, 22050), 16, AudioCode::BadFormat},
        {"three channels", Pcm(3, 16, 22050), 18, AudioCode::BadFormat},
        {"rate 0", Pcm(1, 16, 0), 16, AudioCode::BadFormat},
        {"24-bit", Pcm(1, 24, 22050), 18, AudioCode::BadFormat},
        {"not PCM", notPcm, 16, AudioCode::BadFormat},
        {"block alignment", badAlign, 16, AudioCode::BadFormat},
    };
    for (const Case& c : cases) {
        AudioBufferDescription description;
        description.flags = Controls;
        description.bufferBytes = c.bytes;
        description.format = &c.format;
        std::unique_ptr<AudioBuffer> buffer;
        EXPECT_EQ(device->CreateBuffer(description, &buffer), c.expected) << c.what;
        // The out-pointer is set exactly when creation succeeds.
        EXPECT_EQ(buffer != nullptr, c.expected == AudioCode::Ok) << c.what;
    }
}

TEST_F(AudioLayerTest, PrimaryBufferCarriesTheFormatAndTheListener)
{
    AudioBufferDescription description;
    description.flags = AudioBufferFlag::Primary | AudioBufferFlag::ControlVolume;
    std::unique_ptr<AudioBuffer> primary;
    ASSERT_EQ(device->CreateBuffer(description, &primary), AudioCode::Ok);
    // A primary buffer takes its format after creation, with the same channel rule as other
    // buffers.
    EXPECT_EQ(primary->SetFormat(Pcm(2, 16, 22050)), AudioCode::Ok);
    EXPECT_EQ(primary->SetFormat(Pcm(3, 16, 22050)), AudioCode::BadFormat);
    std::unique_ptr<AudioListener> listener;
    // A listener is offered only when the primary buffer was created with Control3D.
    EXPECT_EQ(primary->GetListener(&listener), AudioCode::NoInterface);

    description.flags |= AudioBufferFlag::Control3D;
    ASSERT_EQ(device->CreateBuffer(description, &primary), AudioCode::Ok);
    ASSERT_EQ(primary->GetListener(&listener), AudioCode::Ok);
    listener->SetPosition(1, 2, 3, AudioApplyDeferred);
    listener->SetOrientation(0, 0, -1, 0, 1, 0, AudioApplyDeferred);
    // Deferred position and orientation take effect on commit and can then be read back.
    EXPECT_EQ(listener->CommitDeferredSettings(), AudioCode::Ok);
    EXPECT_EQ(listener->GetPosition().y, 2.0f);
    EXPECT_EQ(listener->GetFront().z, -1.0f);

    description.bufferBytes = 16;
    // A primary buffer is created without a size of its own; asking for one is refused.
    EXPECT_EQ(device->CreateBuffer(description, &primary), AudioCode::InvalidParameter);

    // 3D buffers exist for mono data only.
    std::unique_ptr<Audio3DBuffer> spatial;
    auto mono = MakeBuffer(Pcm(1, 16, 22050), Pcm16({0, 0}), Controls | AudioBufferFlag::Control3D);
    auto stereo = MakeBuffer(Pcm(2, 16, 22050), Pcm16({0, 0}), Controls | AudioBufferFlag::Control3D);
    EXPECT_EQ(stereo->Get3DBuffer(&spatial), AudioCode::NoInterface);
    ASSERT_EQ(mono->Get3DBuffer(&spatial), AudioCode::Ok);
    spatial->SetPosition(4, 5, 6, AudioApplyDeferred);
    EXPECT_EQ(spatial->GetPosition().z, 6.0f);
}

TEST_F(AudioLayerTest, LostBufferStopsAndRefusesUntilRestored)
{
    auto buffer = MakeBuffer(Pcm(1, 16, 22050), Pcm16({5, 6, 7}));
    buffer->Play(AudioPlayLooping);
    buffer->MarkLost();
    // Marking a buffer lost stops it: its status holds only Lost. Play and Lock then return
    // BufferLost until Restore clears the flag.
    EXPECT_EQ(Status(*buffer), AudioStatus::Lost);
    EXPECT_EQ(buffer->Play(0), AudioCode::BufferLost);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0, secondBytes = 0;
    EXPECT_EQ(buffer->Lock(0, 2, &first, &firstBytes, &second, &secondBytes), AudioCode::BufferLost);
    ASSERT_EQ(buffer->Restore(), AudioCode::Ok);
    EXPECT_EQ(Status(*buffer), 0u);
    EXPECT_EQ(buffer->Play(0), AudioCode::Ok);
}

TEST(AudioDeviceTest, BackendRefusingAStepFailsThatStep)
{
    PulledAudioBackend refusing;
    refusing.Refuse(AudioStep::CreateDevice);
    std::unique_ptr<AudioDevice> device;
    // A refused CreateDevice step makes Create return NoDriver and leave the pointer empty.
    EXPECT_EQ(AudioDevice::Create(refusing, &device), AudioCode::NoDriver);
    EXPECT_EQ(device, nullptr);

    PulledAudioBackend backend;
    backend.Refuse(AudioStep::SetCooperativeLevel);
    backend.Refuse(AudioStep::CreateBuffer);
    ASSERT_EQ(AudioDevice::Create(backend, &device), AudioCode::Ok);
    // Refused steps are only checked not to succeed; no particular code is expected.
    EXPECT_NE(device->SetCooperativeLevel(nullptr, AudioCooperativeLevel::Priority), AudioCode::Ok);
    const AudioFormat format = Pcm(1, 8, 22050);
    AudioBufferDescription description;
    description.bufferBytes = 16;
    description.format = &format;
    std::unique_ptr<AudioBuffer> buffer;
    EXPECT_NE(device->CreateBuffer(description, &buffer), AudioCode::Ok);

    // One device at a time on a pulled backend; deleting it frees the backend.
    std::unique_ptr<AudioDevice> second;
    // While the first device lives, a second one on the same backend is refused. Destroying the
    // first closes the backend and frees it for reuse.
    EXPECT_EQ(AudioDevice::Create(backend, &second), AudioCode::NoDriver);
    device.reset();
    EXPECT_FALSE(backend.IsOpen());
    EXPECT_EQ(AudioDevice::Create(backend, &second), AudioCode::Ok);
}

TEST(AudioDeviceTest, DefaultBackendIsUsedByCreate)
{
    PulledAudioBackend backend;
    // SetDefaultAudioBackend returns the backend it replaces. The test restores it at the end, and
    // because only non-fatal checks come before that, the restore always runs.
    AudioBackend* previous = SetDefaultAudioBackend(&backend);
    std::unique_ptr<AudioDevice> device;
    EXPECT_EQ(AudioDevice::Create(&device), AudioCode::Ok);
    EXPECT_TRUE(backend.IsOpen());
    device.reset();
    SetDefaultAudioBackend(previous);
}

}  // namespace
