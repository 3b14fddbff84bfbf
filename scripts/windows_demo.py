"""The Windows half of scripts/run.sh (--windows): keltrima.exe cross-built for two demo mirrors on this
machine's loopback and run under Wine, with a Wine prefix of its own in build-run-windows/. The mirrors serve
keltrima-demo-installer.exe as the installer, so that Install really starts a Windows program; it is signed
by a demo publisher (scripts/windows-demo-installer.sh) whose pin keltrima.exe is built with and whose root
the demo's prefix trusts, so that the program checks it as it would the maker's.

On a desktop the program opens on your display. Without one (or with --headless) it runs on the Wine
session's own X display (tests/windows/wine-session.sh: Xvfb) with a compositing manager for the shadows,
drives one download by clicking the pictures, presses Install, and saves screenshots of each page."""

import os
import shutil
import subprocess
import time

import keltrima_demo as demo

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-run-windows")
SESSION = os.path.join(ROOT, "tests", "windows", "wine-session.sh")
SIGNING = os.path.join(ROOT, "scripts", "windows-demo-installer.sh")
# The demo publisher and its root, made once and kept (test material: never a real installer's).
PUBLISHER = os.path.join(BUILD, "demo-publisher")
# The demo transfer lasts about this long, so that the progress page can be seen (and photographed).
SECONDS = 5

# Where the main window stands (its stored place, in pixels at 96 dpi) and its pictures in it.
FORM = (428, 161, 620, 416)
DOWNLOAD_NOW_CENTRE = (199 + 215 // 2, 241 + 42 + 57 // 2)
INSTALL_CENTRE = (209 + 194 // 2, 241 + 81 + 48 // 2)


def wine_env(display=None):
    env = dict(os.environ, WINEPREFIX=os.path.join(BUILD, "wineprefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree=;mshtml=", LC_ALL="C.UTF-8")
    if display:
        env["DISPLAY"] = display
    return env


def picturegen():
    """The picturegen of a build for this machine, when there is one (it draws the program's icon); else the
    Windows build makes its own."""
    for folder in ("build-run", "build"):
        path = os.path.join(ROOT, folder, "tools", "picturegen", "picturegen")
        if os.access(path, os.X_OK):
            return ["-DKELTRIMA_PICTUREGEN=" + path]
    return []


def signing(*args, env=None):
    """scripts/windows-demo-installer.sh with the demo publisher's folder: what it prints."""
    return subprocess.run(["bash", SIGNING, args[0], PUBLISHER] + list(args[1:]), check=True, env=env,
                          capture_output=True, text=True).stdout.strip()


def build(mirror_dx, mirror_lt):
    """keltrima.exe for the two mirrors and the demo publisher, and the demo installer signed by that
    publisher, in build-run-windows/ (no tests)."""
    cmake = ["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja",
             "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ROOT, "cmake", "toolchain-mingw64.cmake"),
             "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
             "-DKELTRIMA_MIRROR_DX=" + mirror_dx, "-DKELTRIMA_MIRROR_LT=" + mirror_lt,
             "-DKELTRIMA_INSTALLER_PUBLISHER=" + signing("pin")] + picturegen()
    subprocess.run(cmake, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j2", "--target", "keltrima", "keltrima_demo_installer",
                    "add-root-cert"], check=True)
    # Unpacked into a folder of its own: its downloads and its log go into "Keltrima\" beside it.
    home = os.path.join(BUILD, "demo")
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    exe = os.path.join(home, "keltrima.exe")
    shutil.copy2(os.path.join(BUILD, "app", "keltrima.exe"), exe)
    installer = signing("installer", BUILD)
    print("built: %s (%d bytes)" % (exe, os.path.getsize(exe)))
    return home, exe, installer


def trust_demo_root(env):
    """The demo root among the trusted roots of the demo's prefix: the signed demo installer then counts."""
    signing("trust", BUILD, env=env)


class WineSession:
    """The Wine session of the tests (its script), for the demo's prefix: a display of its own, the prefix's
    settings, a wineserver kept running; stopped, with everything in it, at the end."""

    def __init__(self, scale):
        self.scale = scale
        self.display = None
        self.compositor = None

    def __enter__(self):
        subprocess.run(["bash", SESSION, "start"], env=wine_env(), check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(BUILD, "x11-display")) as f:
            self.display = f.read().strip()
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                        "REG_DWORD", "/d", str(96 * self.scale), "/f"], env=wine_env(self.display), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Plain xcompmgr (not -c): the layered shadow windows get their per-pixel alpha.
        self.compositor = subprocess.Popen(["xcompmgr"], env=wine_env(self.display), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        if self.compositor and self.compositor.poll() is None:
            self.compositor.terminate()
            self.compositor.wait()
        subprocess.run(["bash", SESSION, "stop"], env=wine_env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=wine_env(self.display), capture_output=True, text=True,
                              timeout=20).stdout

    def click(self, x, y):
        """A left click at (x, y) of the main window's form, in its layout's pixels."""
        left, top = FORM[0] * self.scale, FORM[1] * self.scale
        self.xdotool("mousemove", str(left + x * self.scale), str(top + y * self.scale))
        time.sleep(0.2)
        self.xdotool("click", "1")

    def snap(self, path, rect=None, margin=24):
        """The screen within the rectangle (left, top, width, height; default: the main window), with a
        margin for the shadow."""
        left, top, width, height = rect or tuple(v * self.scale for v in FORM)
        margin *= self.scale
        raw = path + ".screen.png"
        subprocess.run(["import", "-display", self.display, "-window", "root", raw], check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["convert", raw, "-crop", "%dx%d+%d+%d" % (width + 2 * margin, height + 2 * margin,
                                                                  left - margin, top - margin),
                        "+repage", path], check=True)
        os.remove(raw)
        return path


def headless(mirrors, home, exe, out_dir, scale):
    os.makedirs(out_dir, exist_ok=True)
    target = os.path.join(home, "Keltrima", demo.INSTALLER_NAME)
    shots = []
    with WineSession(scale) as session:
        trust_demo_root(wine_env(session.display))
        with demo.program("wine", wine_env(session.display), [exe]) as proc:
            # The window shows at its stored place; its shadow follows after a short delay.
            time.sleep(4)
            if proc.poll() is not None:
                raise SystemExit("keltrima.exe ended at once (exit status %d)" % proc.returncode)
            shots.append(session.snap(os.path.join(out_dir, "1-start.png")))
            session.click(*DOWNLOAD_NOW_CENTRE)
            partial = target + ".tmp"
            size = len(mirrors.content)
            demo.wait_for(lambda: os.path.exists(partial) and os.path.getsize(partial) > size * 2 // 5, 60,
                          what="the download to get going")
            time.sleep(1.2)  # past the first second of the transfer: the speed line has its figures
            shots.append(session.snap(os.path.join(out_dir, "2-downloading.png")))
            demo.wait_for(lambda: os.path.isfile(target), 60, what="the download to finish")
            time.sleep(1.0)
            shots.append(session.snap(os.path.join(out_dir, "3-finished.png")))
            session.click(*INSTALL_CENTRE)
            demo.wait_for(lambda: proc.poll() is not None, 20, what="keltrima.exe to end after Install")
            time.sleep(2.0)  # the installer's window
            # The system's message box of the installer, in the middle of the session's screen (2560 x 1440).
            shots.append(session.snap(os.path.join(out_dir, "4-installer-started.png"),
                                      rect=(1280 - 400, 720 - 200, 800, 400), margin=0))
            ended = proc.returncode
    same = demo.sha256_of(target) == demo.sha256_of(os.path.join(mirrors.dir, "mirror1", "uploads",
                                                                   demo.INSTALLER_NAME))
    print("downloaded: %s (%s)" % (target, "identical to the mirror's file" if same else "DIFFERENT"))
    print("keltrima.exe ended after Install with exit status %d (255: the program's own end, -1)" % ended)
    print("screenshots:")
    for shot in shots:
        print("  " + shot)
    return 0 if same and ended == 255 else 1


def on_desktop(exe):
    """keltrima.exe on your display, in the demo's Wine prefix; returns when it ends."""
    env = wine_env(os.environ["DISPLAY"])
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    trust_demo_root(env)
    print("starting %s under wine on %s; the mirrors stop when it ends" % (exe, os.environ["DISPLAY"]))
    status = subprocess.call(["wine", exe], env=env)
    subprocess.run(["wineserver", "-w"], env=env)
    return 0 if status in (0, 255) else status  # 255: the program ended itself


def run(args, display):
    """The Windows demo, for run_demo.py's arguments; its exit status."""
    os.makedirs(BUILD, exist_ok=True)
    # The mirrors' port first: the program is built for it, and the mirrors serve what the build made.
    hosts = ("127.0.0.1", "127.0.0.2")
    port = demo.free_port(list(hosts))
    home, exe, installer = build(*("http://%s:%d" % (host, port) for host in hosts))
    with open(installer, "rb") as f:
        content = f.read()
    # Throttled when nobody watches, so that the screenshots catch the progress page.
    rate = None if display else "%dk" % max(1, len(content) // 1024 // SECONDS)
    with demo.Mirrors(content, hosts=hosts, port=port, rate=rate) as mirrors:
        print("demo mirrors: %s and %s (serving %s, signed by the demo publisher, %d bytes, as %s)" %
              (mirrors.url(0), mirrors.url(1), "keltrima-demo-installer.exe", len(content), demo.INSTALLER_PATH))
        if display:
            return on_desktop(exe)
        return headless(mirrors, home, exe, args.screenshots_windows, args.scale)
