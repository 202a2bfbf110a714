// orvik-artwork: renders one SVG source of the skin artwork to a PNG at its
// own size and to NAME@2x.png at twice that size, for HiDPI screens.
//
// Sources name their colours as {name}: a colour of the palette, or a role
// that --set binds to a palette colour (or to "none") for this rendering, so
// one drawing gives every state of a button. A source takes in the drawing of
// another one (the school's mark, a shared background) with the processing
// instruction <?include NAME.svg?>, which stands for that file's content.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>

namespace {

constexpr const char* kUsage =
    "usage: orvik-artwork --palette FILE [--size WxH] [--set ROLE=COLOUR]... SOURCE.svg OUT.png\n"
    "Writes OUT.png at the source's size (or WxH) and OUT@2x.png at twice that size.\n";

struct Options {
  QString palette;
  QString source;
  QString out;
  QSize size;
  std::map<QString, QString> roles;
};

bool ParseArgs(const QStringList& args, Options& options) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--palette" && hasValue) {
      options.palette = args[++i];
    } else if (arg == "--size" && hasValue) {
      const QStringList parts = args[++i].split('x');
      if (parts.size() != 2) return false;
      options.size = QSize(parts[0].toInt(), parts[1].toInt());
      if (options.size.isEmpty()) return false;
    } else if (arg == "--set" && hasValue) {
      const QString binding = args[++i];
      const qsizetype eq = binding.indexOf('=');
      if (eq <= 0) return false;
      options.roles[binding.left(eq)] = binding.mid(eq + 1);
    } else if (arg.startsWith("-")) {
      return false;
    } else if (options.source.isEmpty()) {
      options.source = arg;
    } else if (options.out.isEmpty()) {
      options.out = arg;
    } else {
      return false;
    }
  }
  return !options.palette.isEmpty() && !options.source.isEmpty() && !options.out.isEmpty();
}

bool g_drawingWarned = false;

// The SVG module's warnings (an element or attribute it cannot draw) fail
// the rendering; the platform's notes are of no interest here.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || std::strcmp(context.category ? context.category : "", "qt.svg") != 0) {
    return;
  }
  std::fprintf(stderr, "orvik-artwork: %s\n", qPrintable(message));
  g_drawingWarned = true;
}

bool Fail(const QString& message) {
  std::fprintf(stderr, "orvik-artwork: %s\n", qPrintable(message));
  return false;
}

// Palette lines: NAME #RRGGBB what the colour is for. Lines starting with
// '#' and empty lines are comments.
bool ReadPalette(const QString& path, std::map<QString, QString>& colours) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return Fail("cannot read " + path);
  static const QRegularExpression kLine(R"(^(\S+)\s+(#[0-9A-Fa-f]{6})\s+(\S.*)$)");
  int number = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    ++number;
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QRegularExpressionMatch match = kLine.match(line);
    if (!match.hasMatch()) {
      return Fail(QString("%1:%2: expected NAME #RRGGBB and what it is for").arg(path).arg(number));
    }
    colours[match.captured(1)] = match.captured(2);
  }
  return true;
}

// Replaces every {name} of the source by its colour.
bool ResolveColours(QString& svg, const Options& options, const std::map<QString, QString>& palette) {
  static const QRegularExpression kToken(R"(\{([A-Za-z0-9_.-]+)\})");
  QString resolved;
  qsizetype done = 0;
  for (auto it = kToken.globalMatch(svg); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QString name = match.captured(1);
    if (const auto role = options.roles.find(name); role != options.roles.end()) name = role->second;
    QString colour;
    if (name == "none") {
      colour = "none";
    } else if (const auto found = palette.find(name); found != palette.end()) {
      colour = found->second;
    } else {
      return Fail(options.source + ": no palette colour or role for {" + match.captured(1) + "}");
    }
    resolved += svg.mid(done, match.capturedStart() - done) + colour;
    done = match.capturedEnd();
  }
  svg = resolved + svg.mid(done);
  return true;
}

// Replaces every <?include NAME.svg?> by the content of that file's <svg>
// element; included files may include others.
bool ResolveIncludes(QString& svg, const QString& folder, int depth = 0) {
  static const QRegularExpression kInclude(R"(<\?include\s+(\S+)\s*\?>)");
  static const QRegularExpression kBody(R"(<svg\b[^>]*>(.*)</svg>)", QRegularExpression::DotMatchesEverythingOption);
  constexpr int kMaxDepth = 8;
  for (QRegularExpressionMatch match = kInclude.match(svg); match.hasMatch(); match = kInclude.match(svg)) {
    const QString path = folder + "/" + match.captured(1);
    QFile file(path);
    if (depth == kMaxDepth || !file.open(QIODevice::ReadOnly)) return Fail("cannot include " + path);
    const QRegularExpressionMatch body = kBody.match(QString::fromUtf8(file.readAll()));
    if (!body.hasMatch()) return Fail(path + ": no <svg> element to include");
    QString part = body.captured(1);
    if (!ResolveIncludes(part, folder, depth + 1)) return false;
    svg.replace(match.capturedStart(), match.capturedLength(), part);
  }
  return true;
}

bool Render(QSvgRenderer& renderer, const QSize& size, const QString& path) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  renderer.render(&painter);
  painter.end();
  return image.save(path, "PNG") || Fail("cannot write " + path);
}

bool Run(const Options& options) {
  std::map<QString, QString> palette;
  if (!ReadPalette(options.palette, palette)) return false;
  QFile file(options.source);
  if (!file.open(QIODevice::ReadOnly)) return Fail("cannot read " + options.source);
  QString svg = QString::fromUtf8(file.readAll());
  if (!ResolveIncludes(svg, QFileInfo(options.source).path()) || !ResolveColours(svg, options, palette)) return false;
  QSvgRenderer renderer(svg.toUtf8());
  if (!renderer.isValid()) return Fail(options.source + ": not a valid SVG drawing");
  const QSize size = options.size.isValid() ? options.size : renderer.defaultSize();
  if (size.isEmpty()) return Fail(options.source + ": the drawing has no size");
  const QFileInfo out(options.out);
  const QString sharp = out.path() + "/" + out.completeBaseName() + "@2x." + out.suffix();
  if (g_drawingWarned) return Fail(options.source + ": the drawing uses what cannot be drawn");
  return Render(renderer, size, options.out) && Render(renderer, size * 2, sharp);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(OnQtMessage);
  QGuiApplication app(argc, argv);  // text in the drawings needs the fonts
  Options options;
  if (!ParseArgs(QGuiApplication::arguments(), options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Run(options) ? 0 : 1;
}
