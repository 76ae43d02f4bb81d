// The reader's web page: reads the address parameters, fetches the issue and the script,
// loads the reader (WebAssembly), and serves it as its host: the canvas, the console, input
// from keys, mouse and touch, the clock, waiting, and sound through Web Audio. The object
// `vxPage` is what the C++ side calls (host/web/page_bridge.cpp).
'use strict';

(function () {
  const kWidth = 640;
  const kHeight = 400;
  const kIssueFiles = ['DATA.001', 'DATA.002', 'DATA.003', 'DATA.004', 'DATA.005', 'DATA.006'];
  // The page's address parameters: each is the command line's option of the same name.
  const kParameters = {
    'issue': 'url',
    'headless': 'flag',
    'script': 'url',
    'max-frames': 'value',
    'no-mouse': 'flag',
    'no-sound-card': 'flag',
    'free-memory': 'value',
    'args': 'text',
  };
  // The sound queued ahead of the output, in seconds: topped up to kSoundLead (the latency it
  // adds at most) once it falls below kSoundLow, so that blocks are few and long enough.
  const kSoundLead = 0.075;
  const kSoundLow = 0.035;
  const kSoundRestart = 0.02;
  // A touch this close to the screen's left or right edge pushes against it (CSS pixels).
  const kTouchEdge = 28;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const screen2d = canvas.getContext('2d', { alpha: false });
  const screenImage = screen2d.createImageData(kWidth, kHeight);

  // What a caller of the page may read (a test, a saved page).
  const vornelux = { ended: false, exitCode: null, console: '', snapshots: {} };
  window.vornelux = vornelux;

  let reader = null;        // the WebAssembly module
  let settings = null;      // the address parameters, checked
  let issueFiles = null;    // name -> Uint8Array, or null for the built-in issue
  let script = { text: '', name: '' };
  let running = false;
  let stopRequested = false;
  let nextRun = null;       // what to do once a stopped run has ended
  let textMode = true;
  const events = [];
  const heldKeys = new Set();
  const heldButtons = new Set();
  let touch = null;         // the touch that drives the pointer: { id, edge }

  // ---- Messages on the page ----

  function latin1(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return text;
  }

  // One clear sentence in place of the screen; the page starts nothing more.
  function problem(text) {
    $('start').hidden = true;
    const p = $('problem');
    p.textContent = text;
    p.hidden = false;
  }

  function message(text) {
    const m = $('messages');
    m.hidden = false;
    m.textContent += text + '\n';
  }

  // ---- The address ----

  function readParameters() {
    const result = { options: [], args: '', issue: null, script: null, headless: false };
    const seen = new Set();
    for (const [name, value] of new URLSearchParams(location.search)) {
      const kind = kParameters[name];
      if (!kind) return { error: `Unknown address parameter "${name}": the page takes ${Object.keys(kParameters).join(', ')}.` };
      if (seen.has(name)) return { error: `The address parameter "${name}" is given twice.` };
      seen.add(name);
      if (kind === 'flag') {
        if (value !== '') return { error: `The address parameter "${name}" takes no value.` };
        result.options.push('--' + name);
        if (name === 'headless') result.headless = true;
      } else if (kind === 'value') {
        if (value === '') return { error: `The address parameter "${name}" needs a value.` };
        result.options.push(`--${name}=${value}`);
      } else if (kind === 'text') {
        result.args = value;
      } else {
        if (value === '') return { error: `The address parameter "${name}" needs an address.` };
        let url;
        try {
          url = new URL(name === 'issue' && !value.endsWith('/') ? value + '/' : value, location.href);
        } catch (e) {
          return { error: `The address parameter "${name}" is no address: "${value}".` };
        }
        if (url.origin !== location.origin) return { error: `The address parameter "${name}" must name a place on this site.` };
        result[name] = url;
      }
    }
    return result;
  }

  // ---- Fetching ----

  async function fetchBytes(url) {
    const response = await fetch(url, { cache: 'no-cache' });
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  }

  // The six files of an issue folder; a file the site does not have stays missing, and the
  // program says so in its own words.
  async function fetchIssue(folder) {
    const files = {};
    await Promise.all(kIssueFiles.map(async (name) => {
      const bytes = await fetchBytes(new URL(name, folder)).catch(() => null);
      if (bytes) files[name] = bytes;
    }));
    return files;
  }

  // ---- The reader ----

  function simdSupported() {
    // A function that splats a byte into a 128-bit vector.
    return WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1,
      8, 0, 65, 0, 253, 15, 253, 98, 11]));
  }

  function loadReader() {
    const simd = simdSupported();
    $('build-info').textContent = simd ? 'card mixing in WebAssembly SIMD' : 'card mixing without SIMD (the browser has none)';
    return new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = 'vornelux.js';
      tag.onerror = () => reject(new Error('cannot load vornelux.js'));
      tag.onload = () => {
        createVornelux({
          locateFile: (path, prefix) => prefix + (path.endsWith('.wasm') ? (simd ? 'vornelux.wasm' : 'vornelux-plain.wasm') : path),
          print: (line) => console.log(line),
          printErr: (line) => console.warn(line),
        }).then(resolve, reject);
      };
      document.head.appendChild(tag);
    });
  }

  function checkOptions(options) {
    return reader.ccall('vx_web_check_options', 'string', ['string'], [options.join('\n')]);
  }

  async function run() {
    running = true;
    stopRequested = false;
    vornelux.ended = false;
    vornelux.exitCode = null;
    vornelux.console = '';
    vornelux.snapshots = {};
    $('console').textContent = '';
    $('messages').textContent = '';
    $('messages').hidden = true;
    $('snapshots').textContent = '';
    $('after').hidden = true;
    textMode = true;
    events.length = 0;
    reader.ccall('vx_web_clear_files', null, [], []);
    for (const [name, bytes] of Object.entries(issueFiles || {})) {
      const at = reader._malloc(bytes.length || 1);
      reader.HEAPU8.set(bytes, at);
      reader.ccall('vx_web_add_file', null, ['string', 'number', 'number'], [name, at, bytes.length]);
      reader._free(at);
    }
    if (!settings.headless) canvas.focus();
    let code;
    try {
      code = await reader.ccall('vx_web_run', 'number', ['string', 'string', 'string', 'string', 'number'],
        [settings.options.join('\n'), settings.args, script.text, script.name, issueFiles ? 0 : 1], { async: true });
    } catch (e) {
      running = false;
      problem('The reader stopped with an error: ' + e);
      vornelux.error = String(e);
      vornelux.ended = true;
      return;
    }
    running = false;
    releaseAll();
    if (nextRun) {
      const next = nextRun;
      nextRun = null;
      next();
      return;
    }
    if (settings.headless) {
      const [frames, hash] = reader.ccall('vx_web_audio_summary', 'string', [], []).split(' ');
      vornelux.audio = { frames: Number(frames), fnv1a64: hash };
    }
    vornelux.exitCode = code;
    vornelux.ended = true;
    $('after').hidden = false;
  }

  // Ends a run in progress (if any), then does `then`.
  function afterStopping(then) {
    if (!running) {
      then();
      return;
    }
    nextRun = then;
    stopRequested = true;
    wake();
  }

  // ---- The clock and waiting ----

  // The page's clock stands still while the page is hidden: the reader pauses there and goes
  // on where it was, music and all.
  let hiddenSince = null;
  let hiddenTotal = 0;
  let sleeper = null;
  const turns = new MessageChannel();
  let turnWaiting = null;
  turns.port1.onmessage = () => {
    const w = turnWaiting;
    turnWaiting = null;
    if (w) w();
  };

  function now() {
    const t = performance.now();
    return t - hiddenTotal - (hiddenSince === null ? 0 : t - hiddenSince);
  }

  function wake() {
    if (!sleeper) return;
    const s = sleeper;
    sleeper = null;
    clearTimeout(s.timer);
    s.wakeUp();
  }

  function sleep(ms, wakeUp) {
    if (ms <= 0 && !hiddenWhileRealTime()) {
      turnWaiting = wakeUp;
      turns.port2.postMessage(0);
      return;
    }
    // Timers count whole milliseconds: rounded down, the wait would end before its time.
    sleeper = { wakeUp, timer: hiddenWhileRealTime() ? 0 : setTimeout(wake, Math.ceil(ms)) };
  }

  function hiddenWhileRealTime() {
    return hiddenSince !== null && settings && !settings.headless;
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      sound.pause();
    } else {
      if (hiddenSince !== null) hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      sound.resume();
      wake();
    }
  });

  // ---- Sound ----

  // The card's output, queued ahead of the audio context's clock, which also paces the timer
  // interrupts: the reader renders what the queue wants. While the card is silent for a
  // while, the context sleeps (an idle page costs no audio work) and the page's clock paces
  // the reader instead, until the card sounds again.
  const sound = {
    context: null,
    end: 0,            // the output frame where the queued sound ends
    started: false,
    audible: false,    // sound other than silence has been queued
    underruns: 0,
    quiet: 0,          // silent frames queued in a row
    asleep: null,      // while the context sleeps: { frame, ms } where the page's clock took over
    start() {
      const Context = window.AudioContext || window.webkitAudioContext;
      this.context = new Context({ latencyHint: 'interactive' });
      this.context.resume();
      this.started = false;
      const c = this.context;
      $('sound-info').textContent = `${c.sampleRate} Hz output, the card's 44100 Hz resampled; at most ` +
        `${Math.round((kSoundLead + (c.baseLatency || 0) + (c.outputLatency || 0)) * 1000)} ms latency`;
    },
    rate() {
      return this.context ? this.context.sampleRate : 44100;
    },
    // The output frame playing now.
    position() {
      const c = this.context;
      if (this.asleep) return this.asleep.frame + Math.floor(((now() - this.asleep.ms) * c.sampleRate) / 1000);
      return Math.ceil(c.currentTime * c.sampleRate);
    },
    wanted() {
      const c = this.context;
      if (!c || hiddenSince !== null || (!this.asleep && c.state !== 'running')) return 0;
      const rate = c.sampleRate;
      const at = this.position();
      if (!this.started) {
        this.end = at + Math.round(kSoundRestart * rate);
        this.started = true;
      } else if (this.end < at) {
        // The queue ran dry before the reader topped it up: a gap, which a listener hears
        // once there is sound (the card is silent until the music starts).
        if (this.audible && !this.asleep) {
          this.underruns++;
          $('underruns').textContent = String(this.underruns);
        }
        this.end = at + Math.round(kSoundRestart * rate);
      }
      if (this.end - at >= kSoundLow * rate) return 0;
      return at + Math.round(kSoundLead * rate) - this.end;
    },
    slackMs() {
      const c = this.context;
      if (!c || this.asleep || !this.started || c.state !== 'running') return 1e9;
      return Math.max(0, ((this.end - this.position()) / c.sampleRate - kSoundLow) * 1000);
    },
    push(left, right) {
      const c = this.context;
      const n = left.length;
      if (!c || n === 0) return;
      const silent = !left.some((v) => v !== 0) && !right.some((v) => v !== 0);
      this.quiet = silent ? this.quiet + n : 0;
      if (this.asleep) {
        if (silent) {
          this.end += n;
          return;
        }
        // Sound again: the context wakes, and the queue starts anew on its clock.
        this.asleep = null;
        c.resume();
        this.end = Math.ceil(c.currentTime * c.sampleRate) + Math.round(kSoundRestart * c.sampleRate);
      } else if (this.quiet >= c.sampleRate && c.state === 'running') {
        this.asleep = { frame: this.position(), ms: now() };
        c.suspend();
        this.end += n;
        return;
      }
      if (!silent) this.audible = true;
      const buffer = c.createBuffer(2, n, c.sampleRate);
      buffer.copyToChannel(left, 0);
      buffer.copyToChannel(right, 1);
      const source = c.createBufferSource();
      source.buffer = buffer;
      source.connect(c.destination);
      source.start(this.end / c.sampleRate);
      this.end += n;
    },
    pause() {
      if (this.context && !this.asleep) this.context.suspend();
    },
    // The queue's sound waits in the suspended context and goes on from where it stopped.
    resume() {
      if (this.context && !this.asleep) this.context.resume();
    },
  };

  // ---- The screen ----

  let titleTimes = { graphics: null, frame150: null };

  function present(rgba, frame) {
    screenImage.data.set(rgba);
    screen2d.putImageData(screenImage, 0, 0);
    if (!textMode && titleTimes.graphics === null) titleTimes.graphics = performance.now();
    if (frame >= 150 && titleTimes.frame150 === null) {
      titleTimes.frame150 = performance.now();
      $('title-time').textContent = `${Math.round(titleTimes.graphics)} ms from opening the page ` +
        `(the title picture opening: ${Math.round(titleTimes.frame150)} ms)`;
    }
  }

  // Whole multiples of the screen where they fit (in the display's own pixels), else the
  // largest picture that keeps its shape.
  function layout() {
    const stage = $('stage');
    const aspect = $('aspect').checked;
    const shownHeight = aspect ? 480 : kHeight;
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const roomWidth = (full ? window.innerWidth : stage.parentElement.clientWidth) * ratio;
    const roomHeight = (full ? window.innerHeight : Math.max(window.innerHeight - 120, 200)) * ratio;
    const whole = Math.floor(Math.min(roomWidth / kWidth, roomHeight / shownHeight));
    const scale = whole >= 1 ? whole : Math.min(roomWidth / kWidth, roomHeight / shownHeight);
    canvas.style.width = `${(kWidth * scale) / ratio}px`;
    canvas.style.height = `${(shownHeight * scale) / ratio}px`;
    stage.style.minHeight = full ? '' : canvas.style.height;
  }

  // ---- Input ----

  function queue(event) {
    if (!running || settings.headless) return;
    events.push(event);
    Promise.resolve().then(wake);
  }

  // The screen pixel under a point of the page, held to the screen's edges.
  function screenPoint(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor(((clientX - r.left) * kWidth) / r.width);
    const y = Math.floor(((clientY - r.top) * kHeight) / r.height);
    return { x: Math.min(Math.max(x, 0), kWidth - 1), y: Math.min(Math.max(y, 0), kHeight - 1) };
  }

  function moveTo(p) {
    queue({ type: 2, a: p.x, b: p.y });
  }

  function button(index, down) {
    if (down) heldButtons.add(index);
    else if (!heldButtons.delete(index)) return;
    queue({ type: 3, a: index, b: down ? 1 : 0 });
  }

  // Keys and buttons held when the page loses them are let go.
  function releaseAll() {
    for (const code of heldKeys) queue({ type: 1, a: 0, text: code });
    heldKeys.clear();
    for (const b of [...heldButtons]) button(b, false);
  }

  // Keys the browser keeps for itself, whatever the page wants.
  function browsersKey(e) {
    return e.ctrlKey || e.altKey || e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12' || e.code === 'Tab';
  }

  function key(e, down) {
    if (!running || settings.headless) return;
    if (!browsersKey(e)) e.preventDefault();
    if (down) heldKeys.add(e.code);
    else if (!heldKeys.delete(e.code)) return;
    queue({ type: 1, a: down ? 1 : 0, text: e.code });
    // The DOS console reads typed characters while the text screen is up.
    if (down && textMode) {
      const c = e.key === 'Enter' ? 13 : e.key.length === 1 ? e.key.charCodeAt(0) : 0;
      if (c > 0 && c < 128) queue({ type: 4, a: c });
    }
  }

  canvas.addEventListener('keydown', (e) => key(e, true));
  canvas.addEventListener('keyup', (e) => key(e, false));
  canvas.addEventListener('blur', releaseAll);

  const kButtons = { 0: 0, 2: 1, 1: 2 };  // the browser's left, right, middle

  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerType === 'touch') {
      if (touch && touch.id === e.pointerId && !touch.edge) moveTo(screenPoint(e.clientX, e.clientY));
      return;
    }
    moveTo(screenPoint(e.clientX, e.clientY));
  });
  // Leaving the screen, the pointer stays on the edge it left by.
  canvas.addEventListener('pointerleave', (e) => {
    if (e.pointerType !== 'touch') moveTo(screenPoint(e.clientX, e.clientY));
  });
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    e.preventDefault();
    if (e.pointerType === 'touch') {
      if (touch) return;
      const r = canvas.getBoundingClientRect();
      const p = screenPoint(e.clientX, e.clientY);
      const edge = e.clientX - r.left < kTouchEdge ? 'left' : r.right - e.clientX < kTouchEdge ? 'right' : null;
      touch = { id: e.pointerId, edge };
      if (edge) {
        // A touch held at an edge pushes against it: the page slides.
        moveTo({ x: edge === 'left' ? 0 : kWidth - 1, y: p.y });
      } else {
        moveTo(p);
        button(0, true);
      }
      return;
    }
    if (e.button in kButtons) {
      moveTo(screenPoint(e.clientX, e.clientY));
      button(kButtons[e.button], true);
    }
  });
  function touchEnds(e) {
    if (!touch || touch.id !== e.pointerId) return;
    if (touch.edge) {
      // Off the edge again, so the page stops sliding.
      const p = screenPoint(e.clientX, e.clientY);
      moveTo({ x: touch.edge === 'left' ? 16 : kWidth - 17, y: p.y });
    } else {
      button(0, false);
    }
    touch = null;
  }
  window.addEventListener('pointerup', (e) => {
    if (e.pointerType === 'touch') touchEnds(e);
    else if (e.button in kButtons) button(kButtons[e.button], false);
  });
  window.addEventListener('pointercancel', (e) => {
    if (e.pointerType === 'touch') touchEnds(e);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- Opening an issue from the reader's disk ----

  async function openFiles(fileList) {
    if ($('open-issue').disabled) return;  // the reader is not ready, or the address was refused
    const files = {};
    for (const file of fileList) {
      const name = file.name.toUpperCase();
      if (kIssueFiles.includes(name)) files[name] = new Uint8Array(await file.arrayBuffer());
    }
    if (Object.keys(files).length === 0) {
      message('Open issue: none of the files is one of ' + kIssueFiles.join(', ') + '.');
      return;
    }
    afterStopping(() => {
      issueFiles = files;
      start();
    });
  }

  $('open-issue').addEventListener('click', () => $('issue-files').click());
  $('issue-files').addEventListener('change', (e) => {
    openFiles(e.target.files);
    e.target.value = '';
  });
  let dropHint = null;
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    if (!dropHint) {
      dropHint = document.createElement('div');
      dropHint.id = 'drop-hint';
      dropHint.textContent = 'Drop the issue\'s files DATA.001 to DATA.006';
      document.body.appendChild(dropHint);
    }
  });
  function endDrag() {
    if (dropHint) dropHint.remove();
    dropHint = null;
  }
  window.addEventListener('dragleave', (e) => {
    if (e.relatedTarget === null) endDrag();
  });
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    endDrag();
    if (e.dataTransfer && e.dataTransfer.files.length) openFiles(e.dataTransfer.files);
  });

  // ---- Screen controls ----

  $('aspect').addEventListener('change', layout);
  $('full-screen').addEventListener('click', () => {
    const stage = $('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().then(() => canvas.focus(), () => {});
  });
  document.addEventListener('fullscreenchange', layout);
  window.addEventListener('resize', layout);
  $('read-again').addEventListener('click', () => afterStopping(start));

  // ---- What the reader calls ----

  window.vxPage = {
    consoleText(bytes) {
      const text = latin1(bytes);
      vornelux.console += text;
      $('console').append(text);
    },
    message(bytes) {
      message(latin1(bytes));
    },
    present,
    videoMode(mode) {
      textMode = mode !== 0x0e;
    },
    snapshot(name, rgba, width, height) {
      const c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      const g = c.getContext('2d');
      const image = g.createImageData(width, height);
      image.data.set(rgba);
      g.putImageData(image, 0, 0);
      const url = c.toDataURL('image/png');
      vornelux.snapshots[name] = url;
      const figure = document.createElement('figure');
      const img = document.createElement('img');
      img.alt = name;
      img.src = url;
      const caption = document.createElement('figcaption');
      caption.textContent = name;
      figure.append(img, caption);
      $('snapshots').append(figure);
    },
    now,
    nextEvent() {
      return events.shift();
    },
    sleep,
    stopRequested() {
      return stopRequested;
    },
    audioRate() {
      return sound.rate();
    },
    audioWanted() {
      return sound.wanted();
    },
    audioPush(left, right) {
      sound.push(left, right);
    },
    audioSlackMs() {
      return sound.slackMs();
    },
  };

  // ---- Start ----

  function start() {
    $('overlay').classList.add('off');
    // Opening an issue is a gesture too, when it comes before the click on the start screen.
    if (!settings.headless && !sound.context) sound.start();
    run();
  }

  async function main() {
    layout();
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      problem('This browser cannot run WebAssembly, which the reader is made of: please open the page in a current browser.');
      return;
    }
    settings = readParameters();
    if (settings.error) {
      problem(settings.error);
      return;
    }
    if (!settings.headless && !(window.AudioContext || window.webkitAudioContext)) {
      problem('This browser has no Web Audio, which the reader needs for its music and its clock: ' +
        'please open the page in a current browser.');
      return;
    }
    const loading = loadReader();
    const fetchingIssue = settings.issue ? fetchIssue(settings.issue) : Promise.resolve(null);
    try {
      reader = await loading;
    } catch (e) {
      problem('The reader could not be loaded: ' + (e && e.message ? e.message : e));
      return;
    }
    const refused = checkOptions(settings.options);
    if (refused) {
      problem(refused);
      return;
    }
    if (settings.script) {
      const bytes = await fetchBytes(settings.script).catch(() => null);
      if (!bytes) {
        problem(`The script ${settings.script.pathname} cannot be fetched from the site.`);
        return;
      }
      script = { text: latin1(bytes), name: decodeURIComponent(settings.script.pathname.split('/').pop()) };
      const bad = reader.ccall('vx_web_check_script', 'string', ['string', 'string'], [script.text, script.name]);
      if (bad) {
        problem(bad);
        return;
      }
    }
    issueFiles = await fetchingIssue;
    $('open-issue').disabled = false;
    if (settings.headless) {
      start();
      return;
    }
    const button = $('start');
    button.hidden = false;
    button.focus();
    // The whole screen is the start screen: a click on it anywhere, the button's included, is
    // the gesture that starts the reader and its sound.
    const startOnce = () => {
      $('stage').removeEventListener('click', startOnce);
      if (!$('overlay').classList.contains('off')) start();
    };
    $('stage').addEventListener('click', startOnce);
  }

  main();
})();
