#pragma once

// Reads exported files back with independent parsers: Python's csv module for
// CSV, and zipfile + ElementTree for a workbook's sheet XML. Tests skip when
// python3 is missing.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace dv {

namespace dvtest {

inline bool havePython() { return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(); }

inline QJsonDocument runPython(const char *script, const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QJsonDocument::fromJson(QByteArray("{\"error\":") + QJsonDocument(QJsonArray{QString::fromUtf8(p.readAllStandardError())}).toJson() + "}");
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// Every record of a CSV file (a UTF-8 byte-order mark skipped), each a list of fields.
inline QList<QStringList> readCsv(const QString &path)
{
    static const char *script = R"PY(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)PY";
    QList<QStringList> rows;
    for (const QJsonValue &r : runPython(script, path).array()) {
        QStringList fields;
        for (const QJsonValue &v : r.toArray())
            fields << v.toString();
        rows << fields;
    }
    return rows;
}

// A workbook as {"sheets": [{"name", "rows": [{"A": {"t", "v", "fmt"}, ...}, ...]}]}:
// t is the cell type ("n" for a number, "inlineStr"/"s"/"str" for text), v its
// value as written, fmt the number format code of its style ("General" when none).
inline QJsonObject readWorkbook(const QString &path)
{
    static const char *script = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
NS = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main',
      'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'}
RELNS = '{http://schemas.openxmlformats.org/package/2006/relationships}'
z = zipfile.ZipFile(sys.argv[1])
styles = ET.fromstring(z.read('xl/styles.xml'))
codes = {14: 'm/d/yyyy', 22: 'm/d/yyyy h:mm', 0: 'General', 2: '0.00'}
for nf in styles.findall('m:numFmts/m:numFmt', NS):
    codes[int(nf.get('numFmtId'))] = nf.get('formatCode')
xfs = [codes.get(int(x.get('numFmtId', 0)), x.get('numFmtId')) for x in styles.findall('m:cellXfs/m:xf', NS)]
rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels')).iter(RELNS + 'Relationship')}
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', NS):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % NS['m'])))
out = []
for s in ET.fromstring(z.read('xl/workbook.xml')).findall('m:sheets/m:sheet', NS):
    target = rels[s.get('{%s}id' % NS['r'])]
    sheet = ET.fromstring(z.read('xl/' + target.lstrip('/').replace('xl/', '')))
    rows = []
    for row in sheet.findall('m:sheetData/m:row', NS):
        cells = {}
        for c in row.findall('m:c', NS):
            t = c.get('t', 'n')
            if t == 'inlineStr':
                v = ''.join(x.text or '' for x in c.iter('{%s}t' % NS['m']))
            else:
                ve = c.find('m:v', NS)
                v = ve.text if ve is not None else ''
                if t == 's':
                    v = shared[int(v)]
            cells[re.sub(r'\d', '', c.get('r'))] = {'t': t, 'v': v, 'fmt': xfs[int(c.get('s', 0))]}
        rows.append(cells)
    pane = sheet.find('m:sheetViews/m:sheetView/m:pane', NS)
    out.append({'name': s.get('name'), 'rows': rows,
                'frozenRows': int(float(pane.get('ySplit', 0))) if pane is not None and pane.get('state') == 'frozen' else 0})
print(json.dumps({'sheets': out}))
)PY";
    return runPython(script, path).object();
}

} // namespace dvtest

} // namespace dv
