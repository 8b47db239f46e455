// The standard MIDI file reader on small files written here: timing, tempo, tracks merged, damage.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/MidiPlayer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes header(unsigned format, unsigned tracks, unsigned division)
{
    return Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, static_cast<uint8_t>(tracks),
                 static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
}

Bytes track(const Bytes& events, int claimedExtra = 0)
{
    uint32_t size = static_cast<uint32_t>(events.size() + claimedExtra);
    Bytes out{'M', 'T', 'r', 'k', static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
              static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

class MidiFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(mkdtemp(folder), nullptr); }
    void TearDown() override
    {
        unlink(path().c_str());
        rmdir(folder);
    }
    std::string path() const { return std::string(folder) + "/lied.mid"; }
    int read(const Bytes& bytes, std::vector<platform::MidiEvent>* events)
    {
        std::ofstream(path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return platform::readMidiFile(path().c_str(), events);
    }
    char folder[24] = "/tmp/midifileXXXXXX";
};

TEST_F(MidiFileTest, EventsOfAllTracksComeInTimeOrderWithTheirTimes)
{
    const Bytes endOfTrack{0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        const char* what;
        Bytes file;
        std::vector<double> seconds;
        std::vector<Bytes> messages;
    } cases[] = {
        {"running status at 120 beats per minute",
         join({header(0, 1, 96), track(join({{0x00, 0x90, 60, 100, 0x60, 60, 0}, endOfTrack}))}),
         {0.0, 0.5},
         {{0x90, 60, 100}, {0x90, 60, 0}}},
        {"tempo, text, sysex and a program change",
         join({header(0, 1, 96),
               track(join({{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xF0,
                            0x02, 0x7E, 0xF7, 0x81, 0x40, 0xC3, 0x05},
                           endOfTrack}))}),
         {2.0},
         {{0xC3, 0x05}}},
        {"three tracks merged, tempo from the first",
         join({header(1, 3, 96), track(join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, endOfTrack})),
               track(join({{0x30, 0x91, 64, 90, 0x00, 0xB1, 7, 100}, endOfTrack})),
               track(join({{0x18, 0x92, 67, 80}, endOfTrack}))}),
         {0.125, 0.25, 0.25},
         {{0x92, 67, 80}, {0x91, 64, 90}, {0xB1, 7, 100}}},
        {"SMPTE time, 25 frames of 40 ticks", join({header(0, 1, 0xE728), track({0x83, 0x74, 0x80, 60, 0})}),
         {0.5},
         {{0x80, 60, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<platform::MidiEvent> events;
        ASSERT_EQ(read(c.file, &events), 0) << c.what;
        ASSERT_EQ(events.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_NEAR(events[i].seconds, c.seconds[i], 1e-9) << c.what << " event " << i;
            EXPECT_EQ(Bytes(events[i].bytes, events[i].bytes + events[i].length), c.messages[i]) << c.what << " " << i;
        }
    }
}

TEST_F(MidiFileTest, RefusesDamagedFiles)
{
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no header", Bytes(20, 'x')},
        {"no tracks", header(0, 0, 96)},
        {"track missing", header(1, 2, 96)},
        {"track longer than the file", join({header(0, 1, 96), track({0x00, 0x90, 60, 100}, 10)})},
        {"data byte without status", join({header(0, 1, 96), track({0x00, 0x3C, 0x40})})},
        {"message cut off", join({header(0, 1, 96), track({0x00, 0x90, 60})})},
        {"meta longer than its track", join({header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x09, 'a'})})},
    };
    for (const Case& c : cases) {
        std::vector<platform::MidiEvent> events;
        EXPECT_EQ(read(c.file, &events), EINVAL) << c.what;
    }
    std::vector<platform::MidiEvent> events;
    EXPECT_EQ(platform::readMidiFile((std::string(folder) + "/fehlt.mid").c_str(), &events), ENOENT);

    // The player refuses such files before it asks for the sequencer.
    errno = 0;
    EXPECT_FALSE(platform::playMidiFile(path().c_str()));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(platform::playMidiFile((std::string(folder) + "/fehlt.mid").c_str()));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
