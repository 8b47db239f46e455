// The MIDI player: an ALSA sequencer client opened non-blocking, fed at the events' times by a worker.
#include "platform/MidiPlayer.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/StoppableThread.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The kernel's event pool that stays full this long belongs to a port that takes nothing.
constexpr double stallSeconds = 3.0;

struct SequencerCloser {
    void operator()(snd_seq_t* sequencer) const { snd_seq_close(sequencer); }
};
using Sequencer = std::unique_ptr<snd_seq_t, SequencerCloser>;

struct EncoderFree {
    void operator()(snd_midi_event_t* encoder) const { snd_midi_event_free(encoder); }
};

// The first port that plays music: a synthesizer before any other MIDI port that accepts
// connections, never the system's own client nor a pass-through.
bool findSynthesizer(snd_seq_t* sequencer, int* client, int* port)
{
    snd_seq_client_info_t* clientInfo;
    snd_seq_port_info_t* portInfo;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    const unsigned wanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    bool found = false;
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(sequencer, clientInfo) >= 0) {
        int id = snd_seq_client_info_get_client(clientInfo);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == snd_seq_client_id(sequencer) ||
            std::strcmp(snd_seq_client_info_get_name(clientInfo), "Midi Through") == 0)
            continue;
        snd_seq_port_info_set_client(portInfo, id);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(sequencer, portInfo) >= 0) {
            unsigned capability = snd_seq_port_info_get_capability(portInfo);
            unsigned type = snd_seq_port_info_get_type(portInfo);
            if ((capability & wanted) != wanted || !(type & SND_SEQ_PORT_TYPE_MIDI_GENERIC))
                continue;
            if (type & (SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_SYNTH)) {
                *client = id;
                *port = snd_seq_port_info_get_port(portInfo);
                return true;
            }
            if (!found) {
                *client = id;
                *port = snd_seq_port_info_get_port(portInfo);
                found = true;
            }
        }
    }
    return found;
}

class Player {
public:
    void stop() { worker.stop(); }

    void start(Sequencer sequencer, int port, std::vector<MidiEvent> events)
    {
        worker.start([this, sequencer = std::move(sequencer), port, events = std::move(events)]() {
            play(sequencer.get(), port, events);
        });
    }

private:
    // Sends one event, waiting a little at a time while the kernel's pool is full.
    bool send(snd_seq_t* sequencer, snd_seq_event_t* event)
    {
        const auto giveUp = Clock::now() + Seconds(stallSeconds);
        for (;;) {
            int result = snd_seq_event_output_direct(sequencer, event);
            if (result >= 0)
                return true;
            if (result != -EAGAIN || Clock::now() > giveUp ||
                !worker.waitUntil(Clock::now() + std::chrono::milliseconds(10)))
                return false;
        }
    }

    // Runs on the worker thread.
    void play(snd_seq_t* sequencer, int port, const std::vector<MidiEvent>& events)
    {
        snd_midi_event_t* rawEncoder = nullptr;
        if (snd_midi_event_new(16, &rawEncoder) < 0)
            return;
        std::unique_ptr<snd_midi_event_t, EncoderFree> encoder(rawEncoder);
        const Clock::time_point begin = Clock::now();
        bool going = true;
        for (const MidiEvent& midi : events) {
            if (!worker.waitUntil(begin + std::chrono::duration_cast<Clock::duration>(Seconds(midi.seconds))))
                break;
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            snd_midi_event_reset_encode(encoder.get());
            if (snd_midi_event_encode(encoder.get(), midi.bytes, midi.length, &event) <= 0 ||
                event.type == SND_SEQ_EVENT_NONE)
                continue;
            snd_seq_ev_set_source(&event, port);
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            if (!(going = send(sequencer, &event)))
                break;
        }
        // No note may hang on when the piece is cut short.
        for (int channel = 0; going && channel < 16; ++channel) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            snd_seq_ev_set_controller(&event, channel, MIDI_CTL_ALL_NOTES_OFF, 0);
            snd_seq_ev_set_source(&event, port);
            snd_seq_ev_set_subs(&event);
            snd_seq_ev_set_direct(&event);
            snd_seq_event_output_direct(sequencer, &event);
        }
    }

    StoppableThread worker;
};

Player& player()
{
    static Player instance;
    return instance;
}

}  // namespace

bool playMidiFile(const char* path)
{
    std::vector<MidiEvent> events;
    if (int failure = readMidiFile(path, &events)) {
        errno = failure;
        return false;
    }
    player().stop();
    snd_seq_t* raw = nullptr;
    int result = snd_seq_open(&raw, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
    if (result < 0) {
        errno = -result;
        return false;
    }
    Sequencer sequencer(raw);
    snd_seq_set_client_name(raw, "Telbo Pendrix");
    int port = snd_seq_create_simple_port(raw, "Hintergrundmusik", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    int client = 0, destination = 0;
    if (port < 0 || !findSynthesizer(raw, &client, &destination)) {
        errno = ENODEV;
        return false;
    }
    if ((result = snd_seq_connect_to(raw, port, client, destination)) < 0) {
        errno = -result;
        return false;
    }
    player().start(std::move(sequencer), port, std::move(events));
    return true;
}

}  // namespace platform
