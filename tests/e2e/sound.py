"""A private sound server for the speech suite: PulseAudio with one null sink, "speakers", in a
folder of its own (never the user's server), and recordings of what reaches it, read from the
sink's monitor with parec, each sample placed on the monotonic clock the program's traces use."""
import array
import math
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import xsession

RATE = 22050
WINDOW = RATE // 100  # 10 ms
# RMS of a 10 ms window above which it is sound (about -40 dBFS); the null sink's silence is 0.
LOUD = 330


class SoundServer:
    """pulseaudio -n with the modules given (by default a native socket and the null sink)."""

    def __init__(self, null_sink=True, muted=False):
        self.null_sink = null_sink
        self.muted = muted
        self.dir = None
        self.proc = None

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="fib-sound-")
        self.socket = os.path.join(self.dir, "pulse.sock")
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        lines = ["load-module module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket]
        if self.null_sink:
            lines += ["load-module module-null-sink sink_name=speakers", "set-default-sink speakers"]
        else:
            # What a server without any sound card has: the stand-in sink it makes for itself.
            lines += ["load-module module-always-sink"]
        if self.muted:
            lines += ["set-sink-mute speakers 1"]
        config = os.path.join(self.dir, "default.pa")
        with open(config, "w") as f:
            f.write("\n".join(lines) + "\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.dir, "XDG_RUNTIME_DIR": runtime,
               "PULSE_RUNTIME_PATH": runtime, "PULSE_STATE_PATH": os.path.join(self.dir, "state")}
        with open(os.path.join(self.dir, "pulse.log"), "w") as log:
            self.proc = subprocess.Popen(
                ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--log-target=stderr"],
                env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True, preexec_fn=xsession._die_with_parent)
        xsession.wait_until(lambda: self.pactl("info", check=False) is not None, "the sound server")
        return self

    def env(self):
        return {"PULSE_SERVER": "unix:" + self.socket}

    def pactl(self, *args, check=True):
        r = subprocess.run(["pactl", *args], env=dict(os.environ, **self.env()), capture_output=True, text=True,
                           timeout=10)
        if r.returncode != 0:
            if check:
                raise AssertionError("pactl %s: %s" % (" ".join(args), r.stderr.strip()))
            return None
        return r.stdout

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def record(self):
        return Recording(self).start()


class Recording:
    """What the speakers play, mono at 22,050 Hz. The time of each chunk's arrival places the
    samples on the monotonic clock: a sample is played at the latest when it arrives, so the
    earliest arrival less the samples before it is when the recording's first sample played."""

    def __init__(self, server):
        self.server = server
        self.data = bytearray()
        self.arrivals = []  # (monotonic time, bytes so far)
        self.proc = None
        self.thread = None

    def start(self):
        self.proc = subprocess.Popen(
            ["parec", "-d", "speakers.monitor", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=5"],
            env=dict(os.environ, **self.server.env()), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, preexec_fn=xsession._die_with_parent)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        # Recording once the first samples have arrived.
        xsession.wait_until(lambda: len(self.data) > WINDOW * 20, "the recording to start")
        return self

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                return
            now = time.monotonic()
            self.data += chunk
            self.arrivals.append((now, len(self.data)))

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.thread.join(timeout=10)
        self.proc.stdout.close()
        self.samples = array.array("h", bytes(self.data[:len(self.data) // 2 * 2]))
        self.start_time = min(t - (n // 2) / RATE for t, n in self.arrivals)
        return self

    def time_of(self, sample):
        return self.start_time + sample / RATE

    def rms(self, first, last):
        """RMS of the samples from first up to last."""
        part = self.samples[max(0, first):max(0, last)]
        return math.sqrt(sum(v * v for v in part) / len(part)) if part else 0.0

    def sox_rms(self, t0, t1):
        """sox's RMS amplitude (0 to 1) of the recording from t0 to t1 on the monotonic clock."""
        with tempfile.NamedTemporaryFile(suffix=".raw") as raw:
            raw.write(self.samples.tobytes())
            raw.flush()
            r = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "1", raw.name,
                                "-n", "trim", "%.3f" % max(0.0, t0 - self.start_time),
                                "=%.3f" % max(0.0, t1 - self.start_time), "stat"],
                               capture_output=True, text=True, timeout=30)
        m = re.search(r"^RMS\s+amplitude:\s+([\d.]+)$", r.stderr, re.M)
        if not m:
            raise AssertionError("sox stat gave no RMS: " + r.stderr)
        return float(m.group(1))

    def loud_windows(self):
        return [i for i in range(0, len(self.samples) - WINDOW + 1, WINDOW) if self.rms(i, i + WINDOW) > LOUD]

    def sound(self):
        """(start, end) of the sound on the monotonic clock, or None for silence."""
        loud = self.loud_windows()
        if not loud:
            return None
        return self.time_of(loud[0]), self.time_of(loud[-1] + WINDOW)


def wav_sound_length(path):
    """Seconds from the first to the end of the last loud 10 ms window of a mono 16-bit WAV."""
    import wave
    with wave.open(path) as w:
        rate = w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    win = rate // 100
    loud = [i for i in range(0, len(samples) - win + 1, win)
            if math.sqrt(sum(v * v for v in samples[i:i + win]) / win) > LOUD]
    return (loud[-1] + win - loud[0]) / rate if loud else 0.0


def draw(recording, shown, path, title=""):
    """A picture of the recording's waveform over the time the face talked, and beneath it which
    picture the face showed when (A red, B blue, the balloon white), on one time axis."""
    from PIL import Image, ImageDraw
    t0 = shown[0][0] - 0.2
    t1 = shown[-1][0] + 0.3
    width, wave_h, band_h, pad = 1000, 200, 40, 20
    img = Image.new("RGB", (width + 2 * pad, wave_h + band_h + 3 * pad + 20), "white")
    d = ImageDraw.Draw(img)
    d.text((pad, 4), title, fill="black")
    d.text((pad + width - 470, 4), "below: the face's picture, A red, B blue, the balloon white", fill="black")

    def x(t):
        return pad + int((t - t0) / (t1 - t0) * width)
    mid = pad + 16 + wave_h // 2
    per = max(1, int((t1 - t0) * RATE / width))
    first = int((t0 - recording.start_time) * RATE)
    for col in range(width):
        part = recording.samples[max(0, first + col * per):max(0, first + (col + 1) * per)]
        if part:
            lo, hi = min(part), max(part)
            d.line([(pad + col, mid - hi * wave_h // 65536), (pad + col, mid - lo * wave_h // 65536)], fill="black")
    band = pad + 16 + wave_h + pad
    colours = {"A": (200, 40, 40), "B": (40, 40, 200), "balloon": (255, 255, 255)}
    for (t, f), nxt in zip(shown, shown[1:] + [(t1, None)]):
        d.rectangle([x(t), band, x(nxt[0]), band + band_h], fill=colours[f], outline=(128, 128, 128))
    for s in range(int(t0 * 10) + 1, int(t1 * 10) + 1):
        t = s / 10
        d.line([(x(t), band + band_h), (x(t), band + band_h + (8 if s % 10 == 0 else 4))], fill="black")
        if s % 5 == 0:
            d.text((x(t) + 2, band + band_h + 4), "%.1f s" % (t - shown[0][0]), fill="black")
    img.save(path)
