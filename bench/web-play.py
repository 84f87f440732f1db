#!/usr/bin/python3
"""Times the browser build in headless Chromium: how long the page takes to load, how evenly the
game's frames reach the canvas, and how much CPU the whole browser uses while a game is played.

    bench/web-play.py [WEB_DIR ...]        default: build/web

For each folder (for example the threaded build in build/web and the Asyncify build that
`VORLAN_WEB_BUILD=build/emscripten-asyncify VORLAN_WEB_CMAKE_ARGS="-DVORLAN_WEB_THREADS=OFF
-DVORLAN_WEB_OUTPUT=$PWD/build/web-asyncify" scripts/build-web` makes) it serves the page with
scripts/serve-web, loads it (the load time runs from the request to the game's start), lets the
attract sequence run for VORLAN_WEB_SECONDS seconds (default 20; its pages are mostly still),
then skips to the title with Return, clicks to start a game and plays as many seconds with a small pointer motion every half second. It prints, for each
phase, the share of one core that every process of the browser used together (user and system
time from /proc) and the intervals between frames that changed the canvas: their count per
second, median, 95th percentile and largest.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
TICKS = os.sysconf("SC_CLK_TCK")


def tree_cpu(pid):
    """User and system seconds of `pid` and all of its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(entry), fields))
    total, todo = 0.0, [pid]
    while todo:
        p = todo.pop()
        for child, fields in children.get(p, []):
            total += (int(fields[11]) + int(fields[12])) / TICKS
            todo.append(child)
    return total


def thread_cpu(pid):
    """User and system seconds of every thread of `pid`'s descendants, by thread name."""
    names = {}
    pids, todo = [], [pid]
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % entry) as f:
                children.setdefault(int(f.read().rsplit(")", 1)[1].split()[1]), []).append(
                    int(entry))
        except OSError:
            continue
    while todo:
        p = todo.pop()
        pids.append(p)
        todo.extend(children.get(p, []))
    for p in pids:
        try:
            tasks = os.listdir("/proc/%d/task" % p)
        except OSError:
            continue
        for t in tasks:
            try:
                with open("/proc/%d/task/%s/stat" % (p, t)) as f:
                    text = f.read()
            except OSError:
                continue
            name = text[text.index("(") + 1:text.rindex(")")]
            fields = text.rsplit(")", 1)[1].split()
            key = "%s[%d]" % (name, p)
            names[key] = names.get(key, 0.0) + (int(fields[11]) + int(fields[12])) / TICKS
    return names


def busiest(before, after, elapsed, count=4):
    used = sorted(((after[k] - before.get(k, 0.0)) / elapsed, k) for k in after)
    return ", ".join("%s %.1f%%" % (k, 100 * u) for u, k in reversed(used[-count:]))


def frame_stats(driver):
    times = driver.execute_script("var t = window.benchFrames; window.benchFrames = []; return t;")
    gaps = [b - a for a, b in zip(times, times[1:])]
    if len(gaps) < 2:
        return "no frames"
    gaps.sort()
    return "%.1f frames/s, interval median %.1f ms, 95%% %.1f ms, max %.1f ms" % (
        1000 * len(gaps) / (times[-1] - times[0]), statistics.median(gaps),
        gaps[int(0.95 * (len(gaps) - 1))], gaps[-1])


def measure(web_dir, seconds):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys

    server = subprocess.Popen([os.path.join(ROOT, "scripts", "serve-web"), "--port", "0",
                               "--dir", web_dir], stdout=subprocess.PIPE, text=True,
                              env={**os.environ, "VORLAN_SERVE_QUIET": "1"})
    url = server.stdout.readline().strip().rsplit(" ", 1)[1]
    profile = tempfile.mkdtemp()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
              "--no-first-run", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,900",
              "--autoplay-policy=no-user-gesture-required"]:
        options.add_argument(a)
    service = Service("/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    try:
        browser = service.process.pid
        asked = time.monotonic()
        driver.get(url)
        while "Click" not in driver.execute_script(
                "return document.getElementById('status').textContent"):
            time.sleep(0.01)
        print("%s: loaded in %.2f s" % (web_dir, time.monotonic() - asked))
        # The module's exports replace themselves on their first call; the count starts after.
        time.sleep(1)
        driver.execute_script("""
            window.benchFrames = [];
            var frame = Module._vorlan_frame;
            Module._vorlan_frame = function () {
              var p = frame();
              if (p) window.benchFrames.push(performance.now());
              return p;
            };""")
        for phase in ("attract", "play"):
            if phase == "play":
                # Return skips the instruction pages; a click at the title starts a game.
                canvas = driver.find_element("id", "screen")
                canvas.send_keys(Keys.RETURN)
                time.sleep(1)
                ActionChains(driver).move_to_element(canvas).click().perform()
                time.sleep(2)
                frame_stats(driver)
            cpu0, threads0, t0 = tree_cpu(browser), thread_cpu(browser), time.monotonic()
            step = 1
            while time.monotonic() - t0 < seconds:
                if phase == "play":
                    ActionChains(driver, duration=0).move_by_offset(3 * step, 0).perform()
                    step = -step
                time.sleep(0.5)
            elapsed = time.monotonic() - t0
            used = (tree_cpu(browser) - cpu0) / elapsed
            print("  %-7s browser CPU %5.1f%% of a core; %s" % (phase, 100 * used,
                                                                frame_stats(driver)))
            print("          busiest threads: %s" % busiest(threads0, thread_cpu(browser),
                                                            elapsed))
    finally:
        driver.quit()
        server.terminate()
        server.wait()


def main(argv):
    seconds = float(os.environ.get("VORLAN_WEB_SECONDS", "20"))
    for web_dir in argv[1:] or [os.path.join(ROOT, "build", "web")]:
        measure(os.path.abspath(web_dir), seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
