#!/usr/bin/python3
"""The plant report in a real browser, and its CSV and XLSX read back, on the sample plant.

Usage: check_report.py MATSEL SOURCE_DIR [--picture FILE.png]

Runs `matsel demo` on a copy of the sample (kb/, examples/) in which one material is renamed
`<script>`, then checks: the page parses as XML, holds no http reference and shows the
`<script>` material as text; headless Chromium renders it (a screenshot that is not blank and
holds the grade colours) and its DOM's summary rows equal `matsel results --json`; the CSV and
the XLSX of `matsel report` hold exactly the candidates of `matsel results --json`; each
summary row's fluid and temperature are those `matsel explain --json` finds for the entry, in
degrees C first for the metric sample and in F first with --temperature-units F; every band of
the grade-window charts has its grade's colour (the colour the tables give that grade). With
--picture a taller screenshot, down to the first component's grade-window chart, is kept there
(the README's picture). Exit 0 when all hold.
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

import openpyxl
from PIL import Image

RENAMED = "SA-179"       # a tube material of the sample that the demo plant chooses
HOSTILE = "<script>"
GRADE_COLOURS = {"A": (0x2E, 0x7D, 0x32), "C++": (0xEF, 0x6C, 0x00)}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, **kw):
    done = subprocess.run(args, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} exited {done.returncode}: {done.stderr}")
    return done.stdout


def chromium(page, extra, home):
    args = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--user-data-dir={home}", "--hide-scrollbars"]
    if os.geteuid() == 0:
        args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    done = subprocess.run(args + extra + ["file://" + page], capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0:
        sys.exit(f"chromium failed ({done.returncode}) on {page}: {done.stderr[-2000:]}")
    return done.stdout


class Summary(HTMLParser):
    """The cell texts of every body row of the table with id "summary"; counts script elements."""

    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell = [], None, None
        self.in_summary = self.in_body = False
        self.scripts = 0
        self.cells = []  # every td text of the page

    def handle_starttag(self, tag, attrs):
        if tag == "script":
            self.scripts += 1
        if tag == "table" and ("id", "summary") in attrs:
            self.in_summary = True
        if tag == "tbody" and self.in_summary:
            self.in_body = True
        if tag == "tr" and self.in_body:
            self.row = []
        if tag == "td":
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.cells.append(self.cell)
            if self.row is not None:
                self.row.append(self.cell)
            self.cell = None
        if tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None
        if tag == "table":
            self.in_summary = self.in_body = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def units(value, unit):
    return value + (" " + unit if unit else "")


NBSP = "\u00a0"


def temperatures(fahrenheit, first):
    """The page's temperature text: four significant digits, the first unit, the other in brackets."""
    shown = {"F": fahrenheit, "C": (fahrenheit - 32) * 5 / 9}
    other = "C" if first == "F" else "F"
    return f"{shown[first]:.4g}{NBSP}\u00b0{first} ({shown[other]:.4g}{NBSP}\u00b0{other})"


def explained_conditions(matsel, project, kb, component):
    """Entry name -> (fluid, temperature in F) as matsel explain finds them."""
    record = json.loads(run([matsel, "explain", "--project", project, "--kb", kb,
                             "--component", component, "--json"]))
    return {e["name"]: (e["process_conditions"]["fluid"], e["process_conditions"]["temperature_f"])
            for e in record["entries"] if e.get("process_conditions")}


def expected_summary(plant, conditions, first):
    rows = []
    for component in plant["components"]:
        for slot in component["slots"]:
            priced = slot["direct_cost"] is not None
            fluid, fahrenheit = conditions[component["component"]][slot["slot"]]
            rows.append([component["component"], slot["slot"], fluid,
                         temperatures(fahrenheit, first), slot["chosen"] or "(none)",
                         slot["grade"],
                         units("%g" % slot["allowance"], slot["allowance_units"]) if priced else "-",
                         units("%.2f" % slot["direct_cost"], slot["cost_units"]) if priced else "-"])
    return rows


def expected_candidates(matsel, work, plant):
    rows = []
    for component in plant["components"]:
        detail = json.loads(run([matsel, "results", "--workdir", work, "--component",
                                 component["component"], "--json"]))
        for slot in detail["costs"]:
            for c in slot["candidates"]:
                rows.append((component["component"], slot["slot"], c["material"], c["grade"],
                             c["allowance"], c["allowance_units"], c["direct_cost"],
                             c["cost_units"], "yes" if c["chosen"] else "no"))
    return rows


def same(a, b):
    """Rows equal, numbers to 15 significant digits (what a workbook cell keeps)."""
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if isinstance(x, float) and isinstance(y, (int, float)):
            if abs(x - y) > 1e-14 * max(abs(x), abs(y)):
                return False
        elif x != y:
            return False
    return True


def window_colours(html):
    """(grade, fill) of every band of the grade-window charts, and each grade's table colour."""
    ns = "{http://www.w3.org/1999/xhtml}"
    root = ET.fromstring(html.split("\n", 1)[1])
    table = {}
    for span in root.iter():
        if span.tag in ("span", ns + "span") and span.get("class") == "grade":
            table[span.text] = span.get("style").split("background:")[1]
    bands, charts = [], 0
    for svg in root.iter():
        if svg.tag.endswith("svg") and svg.get("class") == "windows":
            charts += 1
            for rect in svg:
                if rect.tag.endswith("rect") and rect.get("class") == "window":
                    title = next(iter(rect)).text  # "MATERIAL: grade G from ..."
                    grade = title.split(": grade ", 1)[1].split(" ", 1)[0]
                    bands.append((grade, rect.get("fill")))
    return bands, table, charts


def number(text):
    return None if text in ("", None) else float(text)


def main():
    matsel, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    picture = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--picture" else None
    tmp = tempfile.mkdtemp(prefix="matsel-report-test-")
    try:
        tree = os.path.join(tmp, "source")
        for folder in ("kb", "examples"):
            shutil.copytree(os.path.join(source, folder), os.path.join(tree, folder))
            for name in os.listdir(os.path.join(tree, folder)):
                path = os.path.join(tree, folder, name)
                if not os.path.isfile(path):
                    continue  # kb/tables: the corrosion tables the sample is built from
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(RENAMED, HOSTILE))
        demo = os.path.join(tmp, "demo")
        out = run([matsel, "demo", "--source", tree, "--workdir", demo, "--quiet"])
        work = os.path.join(demo, "demo-plant")
        page = os.path.join(work, "report.html")
        check(f"Plant report: {page}" in out, "demo prints where the page is:\n" + out)
        with open(page, encoding="utf-8") as f:
            html = f.read()

        try:
            ET.fromstring(html.split("\n", 1)[1])  # past the doctype
        except ET.ParseError as e:
            failures.append(f"the page is not well formed: {e}")
        check("http" not in html.lower(), "the page holds an http reference")
        check("<script" not in html, "the material named <script> was written as markup")
        check("&lt;script&gt;" in html, "the material named <script> is not on the page")

        plant = json.loads(run([matsel, "results", "--workdir", work, "--json"]))
        dom = Summary()
        dom.feed(chromium(page, ["--dump-dom"], os.path.join(tmp, "chromium-dom")))
        check(dom.scripts == 0, "the rendered page has a script element")
        check(HOSTILE in dom.cells, "the browser does not show <script> as a cell's text")
        project = os.path.join(tree, "examples", "demo-plant.yaml")
        kb = os.path.join(tree, "kb")
        conditions = {c["component"]: explained_conditions(matsel, project, kb, c["component"])
                      for c in plant["components"]}
        want = expected_summary(plant, conditions, "C")  # the sample plant is metric
        check(len(want) > 0, "results --json lists no slot")
        check(dom.rows == want, f"summary rows differ from results --json:\n{dom.rows}\n{want}")

        bands, table, charts = window_colours(html)
        check(charts == len(want), f"{charts} grade-window charts for {len(want)} slots")
        check(len({grade for grade, _ in bands}) >= 2, f"window bands of one grade only: {bands}")
        for grade, fill in bands:
            check(fill == table.get(grade), f"a band of grade {grade} is {fill}, "
                                            f"the tables colour that grade {table.get(grade)}")

        in_f = os.path.join(tmp, "f.html")
        run([matsel, "report", "--workdir", work, "--project", project, "--kb", kb,
             "--temperature-units", "F", "--html", in_f])
        dom_f = Summary()
        with open(in_f, encoding="utf-8") as f:
            dom_f.feed(f.read())
        check(dom_f.rows == expected_summary(plant, conditions, "F"),
              "with --temperature-units F the summary does not show F first")
        bad = subprocess.run([matsel, "report", "--workdir", work, "--project", project,
                              "--temperature-units", "K", "--html", in_f + ".k"],
                             capture_output=True, text=True)
        check(bad.returncode == 2 and "C or F" in bad.stderr and not os.path.exists(in_f + ".k"),
              f"--temperature-units K: exit {bad.returncode}, {bad.stderr}")

        shot = os.path.join(tmp, "report.png")
        chromium(page, [f"--screenshot={shot}", "--window-size=1100,1500"],
                 os.path.join(tmp, "chromium-shot"))
        image = Image.open(shot).convert("RGB")
        colours = {colour for _, colour in image.getcolors(maxcolors=1 << 20)}
        check(len(colours) > 20, f"the screenshot is blank ({len(colours)} colours)")
        for grade, rgb in GRADE_COLOURS.items():
            check(rgb in colours, f"no pixel of grade {grade}'s colour {rgb} in the screenshot")
        if picture:
            # Taller than the check's screenshot: down to the first component's grade-window chart.
            chromium(page, [f"--screenshot={picture}", "--window-size=1100,2150"],
                     os.path.join(tmp, "chromium-picture"))

        csv_path, xlsx_path = os.path.join(tmp, "r.csv"), os.path.join(tmp, "r.xlsx")
        run([matsel, "report", "--workdir", work, "--project",
             os.path.join(tree, "examples", "demo-plant.yaml"), "--csv", csv_path,
             "--xlsx", xlsx_path])
        want = expected_candidates(matsel, work, plant)
        with open(csv_path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        check(rows[0] == ["component", "slot", "material", "grade", "allowance",
                          "allowance_units", "direct_cost", "cost_units", "chosen"],
              f"CSV header {rows[0]}")
        got = [(r[0], r[1], r[2], r[3], number(r[4]), r[5], number(r[6]), r[7], r[8])
               for r in rows[1:]]
        check(got == want, "CSV rows differ from results --json")
        book = openpyxl.load_workbook(xlsx_path)
        sheet = book["Candidates"]
        got = [tuple("" if v is None and i in (5, 7) else v for i, v in enumerate(r))
               for r in sheet.iter_rows(min_row=2, values_only=True)]
        check(len(got) == len(want) and all(same(g, w) for g, w in zip(got, want)),
              "XLSX rows differ from results --json: " +
              next((f"{g} != {w}" for g, w in zip(got, want) if not same(g, w)),
                   f"{len(got)} rows, {len(want)} wanted"))
        check(len(book["Charts"]._charts) > 0, "the XLSX has no chart")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
