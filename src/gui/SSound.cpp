// Sounds of the resources: immediate sounds, the queue stepped by the application, the background.
#include "gui/SSound.h"

#include <cerrno>

#include "KIV_UTIL/SError.h"
#include "gui/SResources.h"
#include "platform/MidiPlayer.h"
#include "platform/WavePlayer.h"

namespace {

constexpr DWORD fileFlags = SND_FILENAME | SND_NODEFAULT;

void logPlayError(const SString& name)
{
    error.log(SString("SSound::play() -> Fehler beim Abspielen von :") + name, 0);
}

}  // namespace

SSound::SSound() = default;

SSound::~SSound() = default;

const char* SSound::getClassName() const
{
    return className();
}

const char* SSound::className() const
{
    return "SSound";
}

void SSound::play(const SString& name, int wait)
{
    SString path = globalResources.getFile(name);
    if (!PlaySound(path, nullptr, fileFlags | (wait ? SND_SYNC : SND_ASYNC)))
        logPlayError(name);
}

int SSound::setBackground(const SString& name, int newOption)
{
    option = newOption;
    // The repeating wave background would otherwise keep the new one out for good (SND_NOSTOP).
    if (backgroundKind == 1 && backgroundPlaying)
        PlaySound(nullptr, nullptr, 0);
    backgroundPlaying = 0;
    // The path keeps its case: file names on this system are case-sensitive.
    backgroundFile = globalResources.getFile(name);
    SString extension = name.right(4);
    extension.toLower();
    backgroundKind = extension == ".wav" ? 1 : extension == ".mid" ? 2 : 0;
    startBackground();
    return backgroundKind;
}

void SSound::startBackground()
{
    if (backgroundKind == 1)
        backgroundPlaying = PlaySound(backgroundFile, nullptr, fileFlags | SND_NOSTOP | SND_LOOP | SND_ASYNC);
    else if (backgroundKind == 2)
        platform::playMidiFile(backgroundFile);  // without a sequencer or a synthesizer it stays silent
}

void SSound::queue(const SString& name)
{
    SString path = globalResources.getFile(name);
    if (backgroundPlaying)
        PlaySound(path, nullptr, fileFlags | SND_ASYNC);
    else
        waiting.add(path);
}

void SSound::poll()
{
    if (waiting.getCount() == 0) {
        if (backgroundKind == 1)
            startBackground();
        return;
    }
    if (PlaySound(waiting.getAt(0), nullptr, fileFlags | SND_NOSTOP | SND_ASYNC)) {
        waiting.removeAt(0);
    } else if (errno != EBUSY) {
        // A sound that can never start would hold up every sound behind it.
        logPlayError(waiting.getAt(0));
        waiting.removeAt(0);
    }
}

void SSound::stopAll()
{
    waiting.removeAll();
    sndPlaySound(nullptr, SND_SYNC);
}
