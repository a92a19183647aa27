/*
 * Loads the speech module on first use and plays one utterance at a time through the Voice it
 * hands out. start() synthesises and plays, heard() is polled for the position and clears the
 * speaking state at the end, and stop() cuts the sound short. A failure while loading, starting or
 * polling goes through giveUp(), after which voice() returns null and start() does nothing.
 */
#include "speaker.h"

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <thread>

namespace platform::speech {
namespace {

constexpr const char *kModule = "fibwright-speech.so";

// The module beside the program (a build folder), or in lib/games/fibwright one folder up from
// its bin/ or games/ (an installed program: where Debian keeps a game's own libraries).
std::unique_ptr<Voice> loadVoice(std::string &why)
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path dir = exe.parent_path();
    void *handle = nullptr;
    for (const std::filesystem::path &p : {dir / kModule, dir / ".." / "lib" / "games" / "fibwright" / kModule}) {
        if (std::filesystem::exists(p, error)) {
            // Kept open until the program ends: the voice's code lives there.
            handle = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
            // The first file found decides: if it fails to load, the second place is not tried.
            if (!handle) {
                const char *e = dlerror();
                why = e ? e : "its speech module could not be loaded";
                return nullptr;
            }
            break;
        }
    }
    if (!handle) {
        why = std::string("its speech module ") + kModule + " is not installed";
        return nullptr;
    }
    auto *open = reinterpret_cast<FibSpeechOpen *>(dlsym(handle, "fibSpeechOpen"));
    if (!open) {
        why = std::string("its speech module ") + kModule + " has no voice";
        return nullptr;
    }
    const char *problem = "";
    std::unique_ptr<Voice> voice(open(&problem));
    if (!voice)
        why = problem;
    return voice;
}

} // namespace

Speaker::Speaker() = default;
Speaker::~Speaker() = default;

Voice *Speaker::voice()
{
    if (!loaded_) {
        // Set before loading, so that a failed load is not tried again.
        loaded_ = true;
        std::string why;
        voice_ = loadVoice(why);
        if (!voice_)
            giveUp(why);
    }
    return silent_ ? nullptr : voice_.get();
}

void Speaker::giveUp(const std::string &why)
{
    if (!silent_)
        std::fprintf(stderr, "Fibwright cannot speak: %s. It goes on silent.\n", why.c_str());
    silent_ = true;
    speaking_ = false;
}

// The result points at said_, which a later start() overwrites.
const Utterance *Speaker::start(const std::string &text)
{
    Voice *v = voice();
    // A running screen reader is no failure: the voice stays usable for the next text.
    if (!v || v->screenReaderActive())
        return nullptr;
    if (!v->synthesise(text, said_) || !v->play(said_)) {
        giveUp(v->problem());
        return nullptr;
    }
    speaking_ = true;
    return &said_;
}

// The call that reports the full length also clears speaking_, so the next one returns -1.
std::int64_t Speaker::heard()
{
    if (!speaking_)
        return -1;
    const std::int64_t at = voice_->heard();
    if (at < 0)
        giveUp(voice_->problem());
    else if (at >= std::int64_t(said_.samples.size()))
        speaking_ = false;
    return at;
}

void Speaker::stop()
{
    if (voice_)
        voice_->stop();
    speaking_ = false;
}

void sayAloud(const std::string &text)
{
    Speaker speaker;
    if (!speaker.start(text))
        return;
    // The wait is needed because destroying the speaker destroys its voice, which would cut the
    // sound off.
    while (speaker.heard() >= 0 && speaker.speaking())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace platform::speech
