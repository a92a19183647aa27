// The speech module: espeak-ng for the words, the sound server (PulseAudio, or PipeWire's
// PulseAudio service) for the sound, D-Bus for the screen reader's state; no Qt, so that a
// program without it can speak too. Loaded with dlopen only when the program is to speak, so
// that none of these libraries is in a silent run.
#include "voice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <espeak-ng/speak_lib.h>
#include <fcntl.h>
#include <memory>
#include <pulse/pulseaudio.h>
#include <thread>
#include <unistd.h>

namespace platform::speech {
namespace {

using Clock = std::chrono::steady_clock;
// How long the sound server may take to answer, or to move on while it plays, before the
// program gives up on it and goes on silent.
constexpr auto kServerPatience = std::chrono::seconds(3);
// A short target buffer, so that what the server says it plays is what is heard.
constexpr int kTargetMs = 50;

// Holds the threaded main loop's lock for one scope.
class Locked {
public:
    // PulseAudio runs its callbacks on the loop's own thread with this lock held, so while a
    // Locked exists no callback can change the stream's state under the caller.
    explicit Locked(pa_threaded_mainloop *loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }

private:
    pa_threaded_mainloop *loop_;
};

// Standard error goes nowhere for one scope.
class QuietStandardError {
public:
    QuietStandardError()
    {
        // Text still buffered belongs to the real standard error, so it goes out before the
        // switch.
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If /dev/null cannot be opened, standard error simply stays as it is.
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    QuietStandardError(const QuietStandardError &) = delete;
    QuietStandardError &operator=(const QuietStandardError &) = delete;
    ~QuietStandardError()
    {
        // Anything buffered during the scope must go to /dev/null before the real descriptor is
        // put back.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

private:
    // A duplicate of the real descriptor. Member initialisers run before the constructor's body,
    // so it is taken before the redirection. It is negative when standard error was closed, and
    // then nothing is restored.
    int saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
};

// One voice shared by two threads: the caller's, which runs the public methods, and the PulseAudio
// loop's, which runs writable() and drained(). What both touch is guarded by the loop's lock.
// synthesise() and play() need an open() that succeeded. play() copies the samples, writable()
// feeds them to the server as it asks, drained() notes that the last was played, and heard()
// reports the position from the server's clock.
class PulseVoice final : public Voice {
public:
    PulseVoice() = default;
    PulseVoice(const PulseVoice &) = delete;
    PulseVoice &operator=(const PulseVoice &) = delete;
    // Also cleans up after an open() that stopped halfway, hence the checks. The stream goes
    // before its context, and the lock is released before the loop is stopped, because stopping
    // waits for the loop's thread, which may itself need the lock.
    ~PulseVoice() override
    {
        if (loop_) {
            stop();
            {
                const Locked lock(loop_);
                if (context_) {
                    // Disconnecting changes the state; without its callback removed, the context
                    // would call into an object being destroyed.
                    pa_context_set_state_callback(context_, nullptr, nullptr);
                    pa_context_disconnect(context_);
                    pa_context_unref(context_);
                }
            }
            pa_threaded_mainloop_stop(loop_);
            pa_threaded_mainloop_free(loop_);
        }
        // A positive rate is the sign that the engine was started.
        if (rate_ > 0)
            espeak_Terminate();
    }

    // Starts the engine, then the loop, then the connection. On a failure it returns false with
    // problem_ set and leaves what was already made to the destructor.
    bool open()
    {
        {
            // The engine writes its own complaint about missing data to standard error; the
            // program says why it cannot speak in one line of its own.
            const QuietStandardError quiet;
            // Returns the sample rate, or a negative number on failure. Synchronous output makes
            // espeak_Synth() hand its samples to collect() before it returns, instead of playing
            // them. Without the DONT_EXIT flag the library would end the whole program when its
            // data is missing.
            rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        }
        if (rate_ <= 0)
            return fail("the speech engine espeak-ng could not start (are its voices, espeak-ng-data, installed?)");
        if (espeak_SetVoiceByName("en") != EE_OK)
            return fail("the speech engine espeak-ng has no English voice");
        espeak_SetSynthCallback(&PulseVoice::collect);
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
            return fail("the sound server's client could not start");
        // The loop's thread is running by now, so the context is built under the lock.
        const Locked lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Fibwright");
        if (!context_)
            return fail("the sound server's client could not start");
        pa_context_set_state_callback(context_, &PulseVoice::contextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return failPulse("no sound server could be reached");
        if (!waitFor([this] { return contextSettled(); }))
            return fail("the sound server did not answer");
        // Settled can also mean failed or terminated, so readiness is checked separately.
        if (pa_context_get_state(context_) != PA_CONTEXT_READY)
            return failPulse("no sound server could be reached");
        return true;
    }

    bool screenReaderActive() override
    {
        // Without a session bus there is no screen reader to hear of; asking would start one.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            return false;
        DBusError error;
        dbus_error_init(&error);
        // A connection of its own, closed again: the program keeps nothing open on the bus.
        DBusConnection *bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        if (!bus) {
            dbus_error_free(&error);
            return false;
        }
        // libdbus makes bus connections end the process when the bus goes away, unless told not
        // to.
        dbus_connection_set_exit_on_disconnect(bus, false);
        bool enabled = false;
        DBusMessage *ask =
            dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get");
        const char *interface = "org.a11y.Status";
        const char *property = "ScreenReaderEnabled";
        if (ask && dbus_message_append_args(ask, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                            DBUS_TYPE_INVALID)) {
            // Waits at most one second; no answer, or an error, counts as no screen reader.
            if (DBusMessage *answer = dbus_connection_send_with_reply_and_block(bus, ask, 1000, &error)) {
                DBusMessageIter args;
                DBusMessageIter value;
                // Properties.Get wraps its value in a variant, which has to be entered before the
                // boolean can be read. An answer of another shape leaves enabled false.
                if (dbus_message_iter_init(answer, &args) &&
                    dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_VARIANT) {
                    dbus_message_iter_recurse(&args, &value);
                    if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_BOOLEAN) {
                        dbus_bool_t on = false;
                        dbus_message_iter_get_basic(&value, &on);
                        enabled = on;
                    }
                }
                dbus_message_unref(answer);
            }
        }
        if (ask)
            dbus_message_unref(ask);
        dbus_error_free(&error);
        // A private connection must be closed by its owner before the last reference is dropped.
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return enabled;
    }

    bool synthesise(const std::string &text, Utterance &out) override
    {
        out = Utterance{};
        out.rate = rate_;
        // collect() finds its target through this pointer, which is set only while espeak_Synth()
        // runs.
        collecting_ = &out;
        const espeak_ERROR e =
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        collecting_ = nullptr;
        // A text that yields no samples counts as a failure too.
        if (e != EE_OK || out.samples.empty())
            return fail("the speech engine espeak-ng could not say the excuse");
        return true;
    }

    bool play(const Utterance &u) override
    {
        // Drops any earlier stream, which also resets draining_ and drained_ for the new one.
        stop();
        const Locked lock(loop_);
        if (pa_context_get_state(context_) != PA_CONTEXT_READY)
            return failPulse("the sound server has gone");
        if (!checkSink())
            return false;
        const pa_sample_spec sound{.format = PA_SAMPLE_S16NE, .rate = std::uint32_t(u.rate), .channels = 1};
        stream_ = pa_stream_new(context_, "Excuse", &sound, nullptr);
        if (!stream_)
            return failPulse("the sound server refused the sound");
        // Both callbacks are in place before the stream connects, so no state change or request
        // for data is missed.
        pa_stream_set_state_callback(stream_, &PulseVoice::streamChanged, this);
        pa_stream_set_write_callback(stream_, &PulseVoice::writable, this);
        // A copy, so the caller may reuse its utterance while the sound plays. data_ points into
        // this vector, which therefore must not change while a stream exists.
        samples_ = u.samples;
        data_ = reinterpret_cast<const char *>(samples_.data());
        left_ = samples_.size() * sizeof(std::int16_t);
        total_ = std::int64_t(u.samples.size());
        drained_ = false;
        // At 22050 Hz this is 44 bytes after rounding down, so the target length is 2200 bytes, or
        // 1100 samples: just under 50 ms. The fields set to -1 are left to the server.
        const std::uint32_t bytesPerMs = std::uint32_t(u.rate) * sizeof(std::int16_t) / 1000;
        const pa_buffer_attr attr{.maxlength = std::uint32_t(-1),
                                  .tlength = kTargetMs * bytesPerMs,
                                  .prebuf = std::uint32_t(-1),
                                  .minreq = std::uint32_t(-1),
                                  .fragsize = std::uint32_t(-1)};
        // The timing flags have the library fetch the server's position regularly and estimate it
        // in between, which heard() relies on. ADJUST_LATENCY applies the target length to the
        // whole delay up to the device, not just to the stream's own buffer.
        constexpr int bits = PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY;
        const auto flags = pa_stream_flags_t(bits); // NOLINT(clang-analyzer-optin.core.EnumCastOutOfRange): a bit set
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
            return failStream("the sound server refused the sound");
        // The lock is let go during this wait, so writable() may already be feeding samples before
        // play() returns.
        if (!waitFor([this] { return streamSettled(); }))
            return failStream("the sound server did not take the sound");
        if (pa_stream_get_state(stream_) != PA_STREAM_READY)
            return failStream("the sound server refused the sound");
        // The server's patience for playing counts from here, not from the start of the
        // connection.
        lastMove_ = Clock::now();
        lastHeard_ = 0;
        return true;
    }

    std::int64_t heard() override
    {
        const Locked lock(loop_);
        if (!stream_)
            return -1;
        if (pa_stream_get_state(stream_) != PA_STREAM_READY || pa_context_get_state(context_) != PA_CONTEXT_READY) {
            failStream("the sound server stopped playing the sound");
            return -1;
        }
        // The finished drain settles the end, whatever the clock's estimate says.
        if (drained_)
            return total_;
        pa_usec_t usec = 0;
        std::int64_t now = lastHeard_;
        // Before the first timing report the call fails and the position stays where it was.
        // Otherwise microseconds become samples: 500000 at 22050 Hz is 11025. The minimum keeps
        // the estimate within the utterance.
        if (pa_stream_get_time(stream_, &usec) == 0)
            now = std::min(total_, std::int64_t(usec * pa_stream_get_sample_spec(stream_)->rate / PA_USEC_PER_SEC));
        // A server that no longer plays (stopped, or stuck) must not keep the face talking.
        if (now != lastHeard_) {
            lastHeard_ = now;
            lastMove_ = Clock::now();
        } else if (Clock::now() - lastMove_ > kServerPatience) {
            failStream("the sound server stopped playing the sound");
            return -1;
        }
        return now;
    }

    void stop() override
    {
        // Without a loop, as when open() failed early, there is neither a lock nor a stream.
        if (!loop_)
            return;
        const Locked lock(loop_);
        dropStream();
    }

    std::string problem() const override { return problem_; }

private:
    // The engine calls this from inside espeak_Synth() for each block of sound, with a null wav at
    // the end. Word positions come in milliseconds from the start of the text: 500 at 22050 Hz
    // becomes sample 11025. Returning 0 tells the engine to carry on.
    static int collect(short *wav, int count, espeak_EVENT *events)
    {
        Utterance *out = collecting_;
        for (espeak_EVENT *e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            if (e->type == espeakEVENT_WORD)
                out->words.push_back(std::int64_t(e->audio_position) * out->rate / 1000);
        }
        if (wav && count > 0)
            out->samples.insert(out->samples.end(), wav, wav + count);
        return 0;
    }

    // State changes of the context and the stream wake whoever waits for one.
    static void contextChanged(pa_context *, void *self) { wake(self); }
    static void streamChanged(pa_stream *, void *self) { wake(self); }
    static void wake(void *self) { pa_threaded_mainloop_signal(static_cast<PulseVoice *>(self)->loop_, 0); }

    // Runs on the loop's thread, with the lock held, when the server has room for more. With 3000
    // bytes left and 2200 asked for, it sends 2200 now and the other 800 at the next request. The
    // null free callback makes the library copy the bytes.
    static void writable(pa_stream *s, size_t bytes, void *self)
    {
        auto *v = static_cast<PulseVoice *>(self);
        const size_t n = std::min(bytes, v->left_);
        if (n > 0) {
            pa_stream_write(s, v->data_, n, nullptr, 0, PA_SEEK_RELATIVE);
            v->data_ += n;
            v->left_ -= n;
        }
        // The server may ask again after the last byte; draining_ keeps the drain from being
        // requested twice.
        if (v->left_ == 0 && !v->draining_) {
            // Draining also starts a sound shorter than the server's prebuffer.
            v->draining_ = true;
            pa_operation *op = pa_stream_drain(s, &PulseVoice::drained, v);
            // This gives up only our reference; the drain continues and still calls drained().
            if (op)
                pa_operation_unref(op);
        }
    }

    static void drained(pa_stream *s, int success, void *self)
    {
        auto *v = static_cast<PulseVoice *>(self);
        // A drain that failed, or one from a stream that is no longer current, must not mark the
        // present sound as heard.
        if (success && s == v->stream_)
            v->drained_ = true;
    }

    // The good states include those on the way to ready, so this is true for ready, failed or
    // terminated. An unconnected context is not good either, so ask only after the connect call;
    // the same holds for streamSettled().
    bool contextSettled() const
    {
        const pa_context_state_t s = pa_context_get_state(context_);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    }
    bool streamSettled() const
    {
        const pa_stream_state_t s = pa_stream_get_state(stream_);
        return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
    }

    // Waits, the lock held, until done() or the server's patience is up; false when it is.
    template <typename Done>
    bool waitFor(Done done)
    {
        // Each wait has its own deadline. play() can wait three times, twice in checkSink() and
        // once for the stream, so it may take about nine seconds in all.
        const auto deadline = Clock::now() + kServerPatience;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            // The loop's own wait has no deadline: give the lock up for a moment instead.
            pa_threaded_mainloop_unlock(loop_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pa_threaded_mainloop_lock(loop_);
        }
        return true;
    }

    // The default sink must be a device that is heard: not the stand-in the server makes when
    // it has none, and not muted.
    bool checkSink()
    {
        // The callbacks write into this local struct, so no operation may outlive the function: a
        // wait that runs out goes to failOp(), which cancels it.
        struct Sink {
            bool answered = false;
            std::string name;
            bool stand_in = false;
            bool muted = false;
        } sink;
        pa_operation *op = pa_context_get_server_info(context_, [](pa_context *, const pa_server_info *i, void *self) {
            auto *s = static_cast<Sink *>(self);
            if (i && i->default_sink_name)
                s->name = i->default_sink_name;
            s->answered = true;
        }, &sink);
        if (!op || !waitFor([&] { return sink.answered; }))
            return failOp(op, "the sound server did not answer");
        pa_operation_unref(op);
        if (sink.name.empty())
            return fail("the sound server has no sound device");
        // Without this reset the second wait would end at once on the first answer.
        sink.answered = false;
        op = pa_context_get_sink_info_by_name(context_, sink.name.c_str(),
                                              [](pa_context *, const pa_sink_info *i, int eol, void *self) {
            auto *s = static_cast<Sink *>(self);
            // Called with the sink's details and then again with a null i and eol set. eol is
            // negative on an error, which ends the wait as well.
            if (i) {
                s->stand_in = std::strcmp(i->name, "auto_null") == 0;
                // The maximum is that of the loudest channel, so a volume counts as muted only
                // when every channel is at zero.
                s->muted = i->mute || pa_cvolume_max(&i->volume) == PA_VOLUME_MUTED;
            }
            if (eol)
                s->answered = true;
        }, &sink);
        if (!op || !waitFor([&] { return sink.answered; }))
            return failOp(op, "the sound server did not answer");
        pa_operation_unref(op);
        if (sink.stand_in)
            return fail("the sound server has no sound device");
        if (sink.muted)
            return fail("the sound is muted");
        return true;
    }

    // The caller holds the lock. The callbacks are removed first, so that disconnecting does not
    // call back into this object. Does nothing without a stream, so it can be called repeatedly.
    void dropStream()
    {
        if (!stream_)
            return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        draining_ = false;
        drained_ = false;
    }

    // Returns false so that callers can record the reason and leave in one statement.
    bool fail(const std::string &why)
    {
        problem_ = why;
        return false;
    }
    bool failPulse(const std::string &why)
    {
        return fail(why + ": " + pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN));
    }
    bool failStream(const std::string &why)
    {
        // The reason is read from the context before the stream is disconnected, so that
        // disconnecting cannot replace it.
        failPulse(why);
        dropStream();
        return false;
    }
    bool failOp(pa_operation *op, const std::string &why)
    {
        // Null when the request could not even be made; otherwise cancelling ensures its callback
        // no longer runs.
        if (op) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        return fail(why);
    }

    // The utterance the engine's callback is filling (synthesis is synchronous, on this thread).
    static inline Utterance *collecting_ = nullptr;
    // Zero until the engine has been asked to start.
    int rate_ = 0;
    std::vector<std::int16_t> samples_; // what the stream plays
    pa_threaded_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
    pa_stream *stream_ = nullptr;
    // The next byte to send; left_ counts bytes from here, while total_ counts samples.
    const char *data_ = nullptr;
    size_t left_ = 0;
    std::int64_t total_ = 0;
    bool draining_ = false;
    bool drained_ = false;
    // The last position reported and when it last changed; heard() gives up when it has stood
    // still for longer than kServerPatience.
    std::int64_t lastHeard_ = 0;
    Clock::time_point lastMove_;
    std::string problem_;
};

} // namespace
} // namespace platform::speech

// C linkage and default visibility let dlsym() find it by its plain name. The caller owns the
// voice returned, and *problem is written only on failure.
extern "C" __attribute__((visibility("default"))) platform::speech::Voice *fibSpeechOpen(const char **problem)
{
    static std::string why;
    auto voice = std::make_unique<platform::speech::PulseVoice>();
    if (voice->open())
        return voice.release();
    // The failed voice is destroyed on return, so its words are copied to a static string, which
    // stays valid until the next failure.
    why = voice->problem();
    *problem = why.c_str();
    return nullptr;
}
