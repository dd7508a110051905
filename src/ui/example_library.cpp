/*
 * Loads the examples from a JSON file in the program's Qt resources and builds the HTML that
 * describes one. The list is read once; a scenario's own text is read from its resource at each
 * request.
 */
#include "example_library.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString ReadResource(const QString& name) {
  QFile file(":/examples/" + name);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

ExampleText TextOf(const QJsonObject& o) {
  // A missing key gives an empty string, not an error.
  ExampleText t{o["title"].toString(), o["shows"].toString(), o["look"].toString(), o["settings"].toString(), {}};
  for (const QJsonValue& v : o["try"].toArray()) t.tries << v.toString();
  return t;
}

}  // namespace

QString Example::Scenario() const { return ReadResource(file); }

QString Example::Html(Language language) const {
  const ExampleText& t = In(language);
  QString tries;
  for (const QString& one : t.tries) tries += "<li>" + one.toHtmlEscaped() + "</li>";
  // One arg call with all the texts fills the places in a single pass, so a "%1" inside a text is
  // not replaced in turn. The list items were escaped one by one, which keeps their tags.
  return QString("<h3>%1</h3><p>%2</p><p><b>%3</b> %4</p><p><b>%5</b></p><ul>%6</ul><p><b>%7</b> %8</p>")
      .arg(t.title.toHtmlEscaped(), t.shows.toHtmlEscaped(), Tr("Worauf achten:"), t.look.toHtmlEscaped(),
           Tr("Zum Ausprobieren:"), tries, Tr("Einstellungen:"), t.settings.toHtmlEscaped());
}

const std::vector<Example>& Examples() {
  // Unreadable JSON gives an empty object and so an empty library.
  static const std::vector<Example> library = [] {
    std::vector<Example> all;
    const QJsonObject root = QJsonDocument::fromJson(ReadResource("library.json").toUtf8()).object();
    for (const QJsonValue& v : root["examples"].toArray()) {
      const QJsonObject o = v.toObject();
      all.push_back({o["file"].toString(), o["tempo"].toInt(), TextOf(o["de"].toObject()), TextOf(o["en"].toObject())});
    }
    return all;
  }();
  return library;
}
