// The result pages, console pages and graphs as headless Chromium lays them out, at a desktop
// and a phone width, light and dark: an accessibility audit (no serious or critical finding),
// every chart label at least 3:1 against what is behind it, no text of a picture outside its
// picture, over another label or cut by a shape, no picture's text shrunk below 9 px, and no
// table header whose text leaves its cell.
//
//   node audit.mjs [--only audit|contrast|overflow] FILE_OR_FOLDER...
//
// The packages come from the folder named by KELBO_BROWSER_TOOLS (its node_modules), which
// scripts/install-browser-tools.sh fills from package-lock.json.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const toolsDir = process.env.KELBO_BROWSER_TOOLS;
if (!toolsDir || !fs.existsSync(path.join(toolsDir, "node_modules", "axe-core"))) {
  console.error(
    `no axe-core under KELBO_BROWSER_TOOLS=${toolsDir}: run scripts/install-browser-tools.sh`);
  process.exit(2);
}
const need = createRequire(path.join(toolsDir, "package.json"));
const puppeteer = need("puppeteer-core");
const axeSource = fs.readFileSync(need.resolve("axe-core/axe.min.js"), "utf8");

const args = process.argv.slice(2);
let only = null;
if (args[0] === "--only") {
  only = args[1];
  args.splice(0, 2);
}
const files = [];
const walk = (p) => {
  if (fs.statSync(p).isDirectory()) {
    // The page check's own browser profiles are no pages of ours.
    if (path.basename(p).startsWith("chromium-profile-")) return;
    for (const e of fs.readdirSync(p).sort()) walk(path.join(p, e));
  } else if (/\.(html|svg)$/.test(p)) {
    files.push(path.resolve(p));
  }
};
for (const a of args) walk(a);
if (files.length === 0) {
  console.error("no page or picture to check");
  process.exit(2);
}

const WIDTHS = [1280, 390];
const MIN_CONTRAST = 3;
const MIN_SHOWN_PX = 9;
const problems = [];
const problem = (file, width, scheme, what) => {
  const line = `${path.basename(file)} at ${width} ${scheme}: ${what}`;
  problems.push(line);
  console.log("FAIL: " + line);
};

// Runs in the page: every finding about the pictures' text and the tables' headers.
function measure(minContrast, minShownPx) {
  const out = { contrast: [], overflow: [] };
  const rgb = (s) => {
    const m = /rgba?\(([^)]+)\)/.exec(s || "");
    if (!m) return null;
    const v = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return { r: v[0], g: v[1], b: v[2], a: v.length > 3 ? v[3] : 1 };
  };
  const lum = (c) => {
    const f = (x) => {
      x /= 255;
      return x <= 0.03928 ? x / 12.92 : Math.pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b);
  };
  const ratio = (a, b) => {
    const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
    return (x + 0.05) / (y + 0.05);
  };
  const over = (top, below) => ({
    r: top.r * top.a + below.r * (1 - top.a),
    g: top.g * top.a + below.g * (1 - top.a),
    b: top.b * top.a + below.b * (1 - top.a),
    a: 1,
  });
  const pageBackground = (el) => {
    const layers = [];
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      if (c && c.a > 0) {
        layers.push(c);
        if (c.a >= 1) break;
      }
    }
    let c = { r: 255, g: 255, b: 255, a: 1 };
    for (let i = layers.length - 1; i >= 0; --i) c = over(layers[i], c);
    return c;
  };
  const SHAPES = new Set(["rect", "circle", "path", "polygon", "ellipse"]);
  // What is drawn behind a point of a label: the topmost filled shape of its picture under
  // it, else the page's background there.
  const behind = (text, x, y) => {
    const svg = text.ownerSVGElement;
    for (const e of document.elementsFromPoint(x, y)) {
      if (e === text || e.tagName === "text" || e.tagName === "tspan") continue;
      if (e.ownerSVGElement === svg && SHAPES.has(e.tagName)) {
        const c = rgb(getComputedStyle(e).fill);
        if (c && c.a > 0) return over(c, pageBackground(svg));
      }
      if (e === svg || svg.contains(e) || e.contains(svg)) break;
    }
    return pageBackground(svg);
  };
  const describe = (t) => JSON.stringify((t.textContent || "").trim().slice(0, 40));
  const intersects = (a, b) =>
    a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
    b.top < a.bottom - 0.5;
  const inside = (a, b) =>
    a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 &&
    a.bottom <= b.bottom + 0.5;

  document.querySelectorAll("svg").forEach((svg, n) => {
    const where = `picture ${n + 1}` + (svg.querySelector("title")
      ? ` (${svg.querySelector("title").textContent.slice(0, 40)})` : "");
    const box = svg.getBoundingClientRect();
    if (box.width === 0) return;
    const texts = [...svg.querySelectorAll("text")].filter((t) => t.textContent.trim() !== "");
    const rects = texts.map((t) => t.getBoundingClientRect());
    texts.forEach((t, i) => {
      const r = rects[i];
      // The glyphs' box as laid out, against the picture's own.
      if (!inside(r, box)) {
        out.overflow.push(`${where}: text ${describe(t)} leaves the picture ` +
          `(${Math.round(r.left - box.left)}..${Math.round(r.right - box.left)} of ` +
          `${Math.round(box.width)} px wide, ${Math.round(r.top - box.top)}..` +
          `${Math.round(r.bottom - box.top)} of ${Math.round(box.height)} high)`);
      }
      const size = parseFloat(getComputedStyle(t).fontSize) * (svg.getScreenCTM()?.a || 1);
      if (size < minShownPx) {
        out.overflow.push(`${where}: text ${describe(t)} shown at ${size.toFixed(1)} px`);
      }
      for (let j = i + 1; j < texts.length; ++j) {
        if (intersects(r, rects[j])) {
          out.overflow.push(`${where}: text ${describe(t)} overlaps ${describe(texts[j])}`);
        }
      }
      // A shape across part of a label cuts it; one the label lies wholly in is its ground.
      for (const s of svg.querySelectorAll("rect, circle")) {
        const sr = s.getBoundingClientRect();
        if (sr.width >= box.width - 1 && sr.height >= box.height - 1) continue;  // background
        if (intersects(r, sr) && !inside(r, sr)) {
          out.overflow.push(`${where}: text ${describe(t)} is cut by a ${s.tagName}`);
          break;
        }
      }
    });
    // The contrast last: bringing each label into view scrolls, and moves every box above.
    texts.forEach((t) => {
      const fill = rgb(getComputedStyle(t).fill);
      if (!fill) return;
      // A picture that scrolls sideways shows the label only once scrolled to it.
      t.scrollIntoView({ block: "nearest", inline: "nearest" });
      const shown = t.getBoundingClientRect();
      // Checked at both ends and the middle of the label: a bar may end under it.
      let worst = Infinity;
      for (const fx of [0.1, 0.5, 0.9]) {
        const x = shown.left + shown.width * fx, y = shown.top + shown.height / 2;
        if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;
        worst = Math.min(worst, ratio(over(fill, behind(t, x, y)), behind(t, x, y)));
      }
      if (worst < minContrast) {
        out.contrast.push(`${where}: text ${describe(t)} has contrast ${worst.toFixed(2)}:1`);
      }
    });
  });
  // Header cells: text that leaves its cell runs into the next one.
  document.querySelectorAll("thead th").forEach((th) => {
    if (th.getBoundingClientRect().width === 0) return;
    if (th.scrollWidth > th.clientWidth + 1) {
      out.overflow.push(`header ${describe(th)} is ${th.scrollWidth} px wide in a ` +
        `${th.clientWidth} px cell`);
    }
  });
  // A kill chart that scrolls in its box keeps its victims' row at the box's top and its
  // killers' column at its left, however far it is scrolled.
  document.querySelectorAll(".table-wrap").forEach((box) => {
    const table = box.querySelector(":scope > table.matrix");
    if (!table) return;
    // The window here is as tall as the page; on a screen the box is lower than its chart.
    const height = box.style.maxHeight;
    box.style.maxHeight = "300px";
    const down = box.scrollHeight > box.clientHeight + 1;
    const across = box.scrollWidth > box.clientWidth + 1;
    if (!down && !across) {
      box.style.maxHeight = height;
      return;
    }
    box.scrollTop = box.scrollHeight;
    box.scrollLeft = box.scrollWidth;
    const b = box.getBoundingClientRect();
    const victim = table.querySelector("thead th:last-child").getBoundingClientRect();
    const killer = table.querySelector("tbody tr:last-child th").getBoundingClientRect();
    if (down && Math.abs(victim.top - b.top) > 2) {
      out.overflow.push(`kill chart ${describe(table.querySelector("tbody th"))}...: scrolled ` +
        `down, its victims' row is ${Math.round(victim.top - b.top)} px from the box's top`);
    }
    if (across && Math.abs(killer.left - b.left) > 2) {
      out.overflow.push(`kill chart ${describe(table.querySelector("tbody th"))}...: scrolled ` +
        `across, its killers' column is ${Math.round(killer.left - b.left)} px from the box's left`);
    }
    box.scrollTop = 0;
    box.scrollLeft = 0;
    box.style.maxHeight = height;
  });
  // The page itself never scrolls sideways: what is wider than the window scrolls in a box of
  // its own. Named: the outermost element that runs past either edge of the window.
  const root = document.documentElement;
  if (root.tagName !== "svg" && root.scrollWidth > innerWidth + 1) {
    const runsPast = (e) => {
      const r = e.getBoundingClientRect();
      return r.right > innerWidth + 1 || r.left < -1;
    };
    const clipped = (e) => {
      for (let a = e.parentElement; a && a !== root; a = a.parentElement) {
        if (getComputedStyle(a).overflowX !== "visible") return true;
      }
      return false;
    };
    const past = [...document.querySelectorAll("body *")].find(
      (e) => runsPast(e) && !runsPast(e.parentElement) && !clipped(e));
    out.overflow.push(`the page is ${root.scrollWidth} px wide in a ${innerWidth} px window` +
      (past ? `: ${past.tagName.toLowerCase()}.${past.getAttribute("class") || ""} ` +
        `${describe(past)} runs past it` : ""));
  }
  return out;
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
    "--disable-background-networking", "--disable-component-update", "--hide-scrollbars"],
});
try {
  const page = await browser.newPage();
  for (const file of files) {
    for (const width of WIDTHS) {
      for (const scheme of ["light", "dark"]) {
        await page.setViewport({ width, height: 900 });
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        await page.goto("file://" + file, { waitUntil: "load" });
        // Tall enough for the whole page: what is off screen has no point to look under. A
        // picture of its own is shown at its own size whatever the window.
        const [height, own] = await page.evaluate(() => [
          Math.ceil(document.documentElement.scrollHeight),
          document.documentElement.tagName === "svg"
            ? Math.ceil(document.documentElement.getBoundingClientRect().width) : 0]);
        await page.setViewport({
          width: Math.max(width, own), height: Math.min(Math.max(height, 900), 30000) });
        if (only === null || only === "audit") {
          if (file.endsWith(".html")) {
            await page.evaluate(axeSource);
            const result = await page.evaluate(async () =>
              await window.axe.run(document, { resultTypes: ["violations"] }));
            for (const v of result.violations) {
              if (v.impact !== "serious" && v.impact !== "critical") continue;
              const targets = v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join("; ");
              problem(file, width, scheme,
                `${v.impact} ${v.id}: ${v.help} (${v.nodes.length} element(s): ${targets})`);
            }
          }
        }
        const found = await page.evaluate(measure, MIN_CONTRAST, MIN_SHOWN_PX);
        if (only === null || only === "contrast") {
          for (const c of found.contrast) problem(file, width, scheme, c);
        }
        if (only === null || only === "overflow") {
          for (const o of found.overflow) problem(file, width, scheme, o);
        }
      }
    }
    console.log(`checked ${file}`);
  }
} finally {
  await browser.close();
}
if (problems.length > 0) {
  console.log(`\n${problems.length} problem(s)`);
  process.exit(1);
}
console.log(`${files.length} file(s): every check passes`);
