#!/usr/bin/python3
"""The browser build end to end, in headless Chromium driven through chromium-driver.

    browser_test.py WEB_DIR SERVE_SCRIPT

Serves WEB_DIR (build/web) with SERVE_SCRIPT (scripts/serve-web) on a free port of 127.0.0.1,
loads the page in a new browser profile and plays: the title appears; Return skips to the hall
of fame; Ctrl+Shift+Z clears the tables and the game saves them to local storage; a click starts
a game and the wave's field appears; pointer motion steers the ship away from where it started.
Then a high score is written into the saved all-time table and the page reloaded: the hall of
fame shows it. Every check reads the canvas's pixels or the page's local storage.

Steering: the page locks the pointer on the first click where the browser allows it and then
reads the motion's movementX/Y; where it does not, it reads the pointer's motion over the canvas.
The test moves the pointer with WebDriver's actions (the DevTools protocol's synthetic mouse
events), which reach the page either way.

Exit status 0 when every check passes, 1 on a failure, 77 (CTest's skip) with a line saying why
when the browser cannot start on this machine.
"""
import base64
import json
import os
import subprocess
import sys
import tempfile
import time

SKIP = 77
WIDTH, HEIGHT = 512, 342
# The hall of fame's tables, below its heading and above the message line.
TABLES_TOP, TABLES_BOTTOM = 100, 300
# The play field, below the score bar; the spare ships in the bar, right of the score.
FIELD_TOP = 24
SPARES_LEFT, SPARES_RIGHT = 175, 215


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- the page's canvas ------------------------------------------------------------------------

class Frame:
    """One 512 x 342 RGBA picture of the canvas."""

    def __init__(self, data):
        self.data = data

    def pixel(self, h, v):
        i = (v * WIDTH + h) * 4
        return self.data[i:i + 3]

    def rows(self, top, bottom):
        return self.data[top * WIDTH * 4:bottom * WIDTH * 4]

    def colours(self, top=0, bottom=HEIGHT):
        rows = self.rows(top, bottom)
        return {rows[i:i + 3] for i in range(0, len(rows), 4)}


def frame(driver):
    encoded = driver.execute_script("""
        var c = document.getElementById('screen');
        var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        var s = '';
        for (var i = 0; i < d.length; i += 8192)
            s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
        return btoa(s);""")
    return Frame(base64.b64decode(encoded))


def wait_for(what, probe, timeout=30.0):
    """Polls `probe` until it returns something true; fails naming `what` after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def settled(driver, what, timeout=30.0):
    """The canvas once it has stayed the same for half a second."""
    state = {"last": None, "since": 0.0}

    def probe():
        f = frame(driver)
        now = time.monotonic()
        if state["last"] is None or f.data != state["last"].data:
            state["last"], state["since"] = f, now
            return None
        return f if now - state["since"] >= 0.5 else None

    return wait_for(what, probe, timeout)


def changed_rows(driver, before, top, bottom, what, timeout=30.0):
    """The canvas once rows top...bottom differ from `before` and have settled."""
    wait_for(what, lambda: frame(driver).rows(top, bottom) != before.rows(top, bottom), timeout)
    return settled(driver, what, timeout)


# ---- the ship ---------------------------------------------------------------------------------

BLACK = b"\0\0\0"


def black_share(f, top, bottom):
    rows = f.rows(top, bottom)
    return sum(1 for i in range(0, len(rows), 4) if rows[i:i + 3] == BLACK) / (len(rows) // 4)


def ship_colours(f):
    """The colours of the spare ships drawn in the score bar, right of the score."""
    return {f.pixel(h, v) for v in range(0, FIELD_TOP) for h in range(SPARES_LEFT, SPARES_RIGHT)
            } - {BLACK}


def ship_centre(f, colours):
    """Where the pixels of the ship's colours lie in the field, on average; None if nowhere."""
    points = [(h, v) for v in range(FIELD_TOP, HEIGHT) for h in range(WIDTH)
              if f.pixel(h, v) in colours]
    if not points:
        return None
    return (sum(h for h, _ in points) / len(points), sum(v for _, v in points) / len(points))


# ---- storage ----------------------------------------------------------------------------------

def saved_list(driver):
    text = driver.execute_script("return window.localStorage.getItem('Vorlan.highScores')")
    check(text, "nothing saved under Vorlan.highScores")
    return json.loads(text)


def with_high_score(saved, name, score):
    """`saved` with `name` and `score` as rank 1 of the all-time table (the larger HIGH)."""
    tables = [e for e in saved if e["type"] == "HIGH"]
    check(len(tables) == 2, "the saved list holds %d HIGH tables, not 2" % len(tables))
    all_time = max(tables, key=lambda e: len(e["data"]))
    entry = bytearray.fromhex(all_time["data"][:52])
    # Rank 1: score (big-endian 32-bit), 4 bytes, name length and up to 15 characters, wave.
    entry[0:4] = score.to_bytes(4, "big")
    entry[8] = len(name)
    entry[9:24] = name.encode("ascii").ljust(15, b"\0")
    entry[24:26] = (7).to_bytes(2, "big")
    all_time["data"] = entry.hex() + all_time["data"][52:]
    return saved


# ---- the browser ------------------------------------------------------------------------------

def start_browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # Headless as root on a machine whose only network is the loopback: no sandbox, no GPU, and
    # none of the browser's own connections, which this machine refuses.
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile, "--window-size=1280,900"]:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def serve(web_dir, script):
    server = subprocess.Popen([script, "--port", "0", "--dir", web_dir],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              env={**os.environ, "VORLAN_SERVE_QUIET": "1"})
    line = server.stdout.readline().strip()
    if not line.startswith("serving "):
        server.kill()
        raise Failure("the server did not start: " + repr(line))
    return server, line.rsplit(" ", 1)[1]


def play(driver, url):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys

    driver.get(url)
    canvas = driver.find_element("id", "screen")
    check(driver.execute_script("return crossOriginIsolated"), "the page is not cross-origin "
          "isolated: the server's headers are missing")

    # The title: the instruction pages in several colours.
    first = wait_for("the title", lambda: (lambda f: f if len(f.colours()) >= 5 else None)(
        frame(driver)))

    # Return skips the instructions: the title and the hall of fame with the default tables.
    canvas.send_keys(Keys.RETURN)
    default_hall = changed_rows(driver, first, TABLES_TOP, TABLES_BOTTOM, "the hall of fame")

    # Ctrl+Shift+Z (Command-Shift-Z) clears the tables; the game saves them in local storage.
    ActionChains(driver).key_down(Keys.CONTROL).key_down(Keys.SHIFT).send_keys("z") \
        .key_up(Keys.SHIFT).key_up(Keys.CONTROL).perform()
    cleared_hall = changed_rows(driver, default_hall, TABLES_TOP, TABLES_BOTTOM,
                                "the cleared hall of fame")
    saved = wait_for("the saved tables", lambda: saved_list(driver) if driver.execute_script(
        "return window.localStorage.getItem('Vorlan.highScores')") else None)
    check({e["type"] for e in saved} >= {"HIGH"}, "no HIGH table saved: %r" % saved)

    # A click captures the mouse and starts a game: the wave's black field replaces the hall of
    # fame, and the score bar shows the spare ships.
    ActionChains(driver).move_to_element(canvas).click().perform()
    field = wait_for("the wave's field", lambda: (lambda f: f if black_share(
        f, FIELD_TOP, HEIGHT) > 0.9 and ship_colours(f) else None)(frame(driver)))
    colours = ship_colours(field)
    start = wait_for("the ship", lambda: ship_centre(frame(driver), colours))

    # The mouse steers like a joystick: motion to the right and back sends the ship right and
    # stops it there.
    ActionChains(driver, duration=0).move_by_offset(30, 0).perform()
    time.sleep(0.3)
    ActionChains(driver, duration=0).move_by_offset(-30, 0).perform()
    time.sleep(0.5)
    after = frame(driver)
    if os.environ.get("VORLAN_BROWSER_TEST_SHOTS"):
        driver.save_screenshot(os.environ["VORLAN_BROWSER_TEST_SHOTS"] + "/after.png")
    end = ship_centre(after, colours)
    check(end is not None, "the ship is gone from the field after steering")
    check(end[0] - start[0] > 10, "the ship moved from %r to %r, not to the right" % (start, end))
    return cleared_hall, field


def reload_shows_high_score(driver, url, cleared_hall):
    from selenium.webdriver.common.keys import Keys

    driver.execute_script("window.localStorage.setItem('Vorlan.highScores', arguments[0])",
                          json.dumps(with_high_score(saved_list(driver), "Browser", 98765)))
    driver.get(url)
    canvas = driver.find_element("id", "screen")
    first = wait_for("the title after the reload", lambda: (lambda f: f if len(
        f.colours()) >= 5 else None)(frame(driver)))
    canvas.send_keys(Keys.RETURN)
    hall = changed_rows(driver, first, TABLES_TOP, TABLES_BOTTOM, "the hall of fame again")
    check(hall.rows(TABLES_TOP, TABLES_BOTTOM) != cleared_hall.rows(TABLES_TOP, TABLES_BOTTOM),
          "the hall of fame after the reload does not show the saved high score")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    web_dir, script = argv[1], argv[2]
    if not os.path.isfile(os.path.join(web_dir, "vorlan.html")):
        print("FAIL: %s/vorlan.html is missing: build it with make web" % web_dir)
        return 1
    try:
        import selenium  # noqa: F401
    except ImportError:
        print("FAIL: python3-selenium is missing: run scripts/install-deps --test")
        return 1

    server, url = serve(web_dir, script)
    driver = None
    try:
        with tempfile.TemporaryDirectory() as profile:
            try:
                driver = start_browser(profile)
            except Exception as e:  # the driver reports every failure to start this way
                print("SKIP: Chromium cannot start here: %s" % str(e).strip().splitlines()[0])
                return SKIP
            try:
                cleared_hall, _ = play(driver, url)
                reload_shows_high_score(driver, url, cleared_hall)
            except Failure as e:
                print("FAIL: %s" % e)
                return 1
            finally:
                driver.quit()
    finally:
        server.terminate()
        server.wait()
    print("browser test passed: title, hall of fame, saved tables, wave, steering, reload")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
