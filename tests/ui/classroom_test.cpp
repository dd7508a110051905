// The window for a class: the examples open and play as the runner plays
// them, every text switches to English and back, and the form scales with
// mouse positions mapped back to plate pixels.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QXmlStreamReader>
#include <cmath>
#include <set>

#include "example_dialog.h"
#include "experiment_fields.h"
#include "example_library.h"
#include "language.h"
#include "main_window_fixture.h"
#include "plate_image.h"

namespace {

QStringList WordsOf(QString text) {
  text.remove(QRegularExpression("<[^>]*>"));
  QStringList words;
  static const QRegularExpression word(R"(\p{L}{3,})");
  for (auto m = word.globalMatch(text); m.hasNext();) words << m.next().captured().toLower();
  return words;
}

// Words only German has: those of the translation's sources and the
// examples' German texts that no English text uses.
std::set<QString> GermanWords() {
  std::set<QString> german, english;
  QFile ts(MOVEPLATE_TRANSLATION);
  if (!ts.open(QIODevice::ReadOnly)) return {};
  for (QXmlStreamReader xml(&ts); !xml.atEnd();) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"source")
      for (const QString& w : WordsOf(xml.readElementText())) german.insert(w);
    else if (xml.name() == u"translation")
      for (const QString& w : WordsOf(xml.readElementText())) english.insert(w);
  }
  for (const Example& e : Examples()) {
    for (const QString& t : QStringList{e.german.title, e.german.shows, e.german.look, e.german.settings} + e.german.tries)
      for (const QString& w : WordsOf(t)) german.insert(w);
    for (const QString& t : QStringList{e.english.title, e.english.shows, e.english.look, e.english.settings} + e.english.tries)
      for (const QString& w : WordsOf(t)) english.insert(w);
  }
  std::set<QString> only;
  for (const QString& w : german)
    if (!english.count(w)) only.insert(w);
  return only;
}

void AddAction(QStringList& texts, QAction* a) {
  texts << a->text() << a->toolTip();
  if (a->menu())
    for (QAction* inner : a->menu()->actions()) AddAction(texts, inner);
}

// Every text a user can see: the shown windows' widgets, the menus with
// their entries, tooltips.
QStringList VisibleTexts(MainWindow& w) {
  QStringList texts;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (!widget->isVisible()) continue;
    texts << widget->toolTip();
    if (widget->isWindow()) texts << widget->windowTitle();
    if (auto* l = qobject_cast<QLabel*>(widget)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) texts << b->text();
    if (auto* t = qobject_cast<QTextBrowser*>(widget)) texts << t->toPlainText();
    if (auto* s = qobject_cast<QSpinBox*>(widget)) texts << s->prefix() << s->suffix();
    if (auto* e = qobject_cast<QLineEdit*>(widget)) texts << e->placeholderText();
    if (auto* d = qobject_cast<QDockWidget*>(widget)) texts << d->windowTitle();
  }
  for (QAction* a : w.menuBar()->actions()) AddAction(texts, a);
  return texts;
}

}  // namespace

class ClassroomTest : public MainWindowFixture {
  Q_OBJECT

 private slots:
  // Each example plays in the window to the plate the runner makes of it,
  // shows its text beside the plate and is left at its Tempo.
  void examplesPlayAsTheRunnerPlaysThem() {
    QVERIFY(Examples().size() >= 8);
    QCOMPARE(w->findChildren<QAction*>(QRegularExpression("^Beispiel_")).size(), static_cast<int>(Examples().size()));
    bool asked = false;
    w->answerConfirm = [&](const QString&) { return asked = true; };
    // The plate as the play ends: one not left paused steps on at its Tempo.
    QString atEnd;
    connect(PlateOf(*w), &PlateWindow::PlayEnded, this,
            [&](const mp::Reason&) { atEnd = QString::fromStdString(mp::StatsLine(plate())); });
    for (std::size_t k = 0; k < Examples().size(); ++k) {
      const Example& e = Examples()[k];
      QVERIFY2(!e.Scenario().isEmpty() && !e.german.title.isEmpty() && !e.english.title.isEmpty() &&
                   e.german.tries.size() >= 2 && e.english.tries.size() == e.german.tries.size(),
               qPrintable(e.file));
      asked = false;
      w->findChildren<QAction*>(QRegularExpression("^Beispiel_"))[static_cast<int>(k)]->trigger();
      QCOMPARE(asked, k > 0);  // the plate before the first holds no agents
      QVERIFY(PlateOf(*w)->Playing());
      QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
      QCOMPARE(atEnd, QString::fromStdString(RunnerStats(e.Scenario().toStdString())));
      QVERIFY(w->findChild<QDockWidget*>("ExampleDock")->isVisible());
      QVERIFY(w->findChild<QTextBrowser*>("ExampleText")->toPlainText().contains(e.german.title));
      QCOMPARE(PlateWindow::TempoAt(PlateOf(*w)->Controls().tempoBar->value()) > 0, e.tempo > 0);
    }
    // An example still playing gives way to the next, which asks first.
    QVERIFY(w->OpenExample(0));
    PlateOf(*w)->Controls().tempoBar->setValue(0);  // one step a second: it is still playing below
    QTRY_VERIFY_WITH_TIMEOUT(plate().Agents().Count() > 0, 30000);
    QVERIFY(PlateOf(*w)->Playing());
    asked = false;
    QVERIFY(w->OpenExample(1));
    QVERIFY(asked);
    QCOMPARE(w->OpenedExample(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
    // Refused: the plate stays as it was.
    w->answerConfirm = [](const QString&) { return false; };
    const std::int64_t agents = plate().Agents().Count();
    QVERIFY(!w->OpenExample(0));
    QCOMPARE(plate().Agents().Count(), agents);
  }

  // The start's offer opens the chosen example and can be turned off.
  void theStartOffersTheExamples() {
    auto* offer = new ExampleDialog(w.get());
    offer->show();
    auto* list = offer->findChild<QListWidget*>("ExampleList");
    list->setCurrentRow(1);
    QVERIFY(offer->findChild<QTextBrowser*>()->toPlainText().contains(Examples()[1].german.look));
    offer->findChild<QCheckBox*>("OfferAtStart")->setChecked(false);
    QVERIFY(!ActionOf(*w, "ActionExamplesAtStart")->isChecked());
    QTest::mouseClick(offer->findChild<QPushButton*>("OpenExample"), Qt::LeftButton);
    QCOMPARE(w->OpenedExample(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
  }

  // In English no text shows a word only German has, the examples and the
  // guide included; back in German the form's captions are the original's.
  void englishThroughoutAndBack() {
    const std::set<QString> german = GermanWords();
    QVERIFY(german.count("zellen") && german.count("knotenpunkte") && german.count("abspielen"));
    ActionOf(*w, "ActionGuide")->trigger();
    w->answerConfirm = [](const QString&) { return true; };
    QVERIFY(w->OpenExample(1));
    PlateOf(*w)->Inspect(0);
    auto* offer = new ExampleDialog(w.get());
    offer->show();
    ActionOf(*w, "ActionEnglish")->trigger();
    QCOMPARE(CurrentLanguage(), Language::English);
    QTRY_VERIFY_WITH_TIMEOUT(!PlateOf(*w)->Playing(), 60000);
    PlateOf(*w)->Inspect(0);
    QStringList found;
    for (const QString& text : VisibleTexts(*w))
      for (const QString& word : WordsOf(text))
        if (german.count(word)) found << word + " in «" + text.left(80) + "»";
    QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    QCOMPARE(PlateOf(*w)->Controls().countCaption->text(), QString("Number of points:"));
    QVERIFY(w->findChild<QTextBrowser*>("ExampleText")->toPlainText().contains(Examples()[1].english.title));
    ActionOf(*w, "ActionGerman")->trigger();
    const PlateControls& c = PlateOf(*w)->Controls();
    QCOMPARE(c.countCaption->text(), QString("Anzahl Knotenpunkte:"));
    QCOMPARE(c.Of(mp::SettingId::YellowAttachDistance).caption->text(), QString("Anlager Dist. Gelb:"));
    QCOMPARE(c.cellsBox->text(), QString("Zellen markieren"));
    QCOMPARE(c.createButton->text(), QString("Create Pts"));
    QCOMPARE(w->menuBar()->actions().first()->text(), QString("&Datei"));
    QVERIFY(w->findChild<QTextBrowser*>("ExampleText")->toPlainText().contains(Examples()[1].german.title));
  }

  // At every scale a click on the shown place of a plate pixel drops the
  // red node on that pixel; the picture stays 777 x 450.
  void scaledClicksLandOnTheirPixel() {
    w->resize(1900, 1060);
    for (const double scale : {2.0, 1.5, 1.0, 0.0}) {
      w->SetScale(scale);
      const double shown = PlateOf(*w)->Scale();
      if (scale != 0.0) {
        QCOMPARE(shown, scale);
      } else {  // the form fills the room left of the panel's narrowest width
        const QSize room = w->centralWidget()->size() - QSize(w->findChild<QScrollArea*>("PanelArea")->minimumWidth(), 0);
        QVERIFY(std::abs(std::min(room.width() / 792.0, room.height() / 595.0) - shown) < 1e-9 || shown == 0.5);
      }
      QCOMPARE(PlateOf(*w)->Controls().image->size(), QSize(qRound(777 * shown), qRound(450 * shown)));
      QCOMPARE(PlateOf(*w)->size(), QSize(qRound(792 * shown), qRound(595 * shown)));
      QCOMPARE(PlateOf(*w)->Controls().createButton->geometry().topLeft(), QPoint(qRound(144 * shown), qRound(469 * shown)));
      PlateImage* image = PlateOf(*w)->Controls().image;
      const int before = plate().Agents().Count();
      // The far corner of the pixel's square, which rounding would carry to the next.
      const QPoint at(static_cast<int>(std::ceil(101 * shown)) - 1, static_cast<int>(std::ceil(101 * shown)) - 1);
      QTest::mouseMove(image, at);
      QTest::mouseClick(image, Qt::LeftButton, {}, at);
      QCOMPARE(plate().Agents().Count(), before + 1);
      const mp::Agent& a = *plate().Agents().Get(before);
      QCOMPARE(QPoint(a.x, a.y), QPoint(100, 100));
      QCOMPARE(plate().Image().Width(), 777);
    }
  }

  // In English the experiment's fields read and write English words, and
  // still take the German ones.
  void experimentFieldsSpeakEnglish() {
    SwitchLanguage(Language::English);
    using V = std::vector<std::int64_t>;
    QCOMPARE(experiment::ParseValues("10 to 30, step 10", 0, 200).values, (V{10, 20, 30}));
    QCOMPARE(experiment::ParseValues("10 bis 30, Schritt 10", 0, 200).values, (V{10, 20, 30}));
    QCOMPARE(experiment::ParseValues("on, off", 0, 1, true).values, (V{1, 0}));
    QCOMPARE(experiment::ParseValues("zehn", 0, 200).why, QString::fromUtf8("“zehn” is not a whole number"));
    QCOMPARE(experiment::ValuesText(V{10, 20, 30}, false), QString("10 to 30, step 10"));
    QCOMPARE(experiment::ValuesText(V{1, 0}, true), QString("on, off"));
    SwitchLanguage(Language::German);
    QCOMPARE(experiment::ValuesText(V{10, 20, 30}, false), QString("10 bis 30, Schritt 10"));
  }

  // Each English text takes the same arguments as its German source, and
  // none is left untranslated.
  void translationsKeepTheirArguments() {
    QFile ts(MOVEPLATE_TRANSLATION);
    QVERIFY(ts.open(QIODevice::ReadOnly));
    const QRegularExpression argument("%\\d+");
    const auto arguments = [&](const QString& text) {
      QStringList found;
      for (auto m = argument.globalMatch(text); m.hasNext();) found << m.next().captured();
      found.sort();
      return found;
    };
    int messages = 0;
    QString source;
    for (QXmlStreamReader xml(&ts); !xml.atEnd();) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"source") source = xml.readElementText();
      if (xml.name() != u"translation") continue;
      const bool unfinished = xml.attributes().value("type") == u"unfinished";
      const QString english = xml.readElementText();
      QVERIFY2(!unfinished && !english.isEmpty(), qPrintable(source));
      QVERIFY2(arguments(source) == arguments(english), qPrintable(source + " | " + english));
      ++messages;
    }
    QVERIFY(messages > 200);
  }

  // Language, scale and the start's offer come back at the next start.
  void settingsComeBack() {
    QSettings settings(dir.filePath("moveplate.conf"), QSettings::IniFormat);
    w->SetLanguage(Language::English);
    w->SetScale(1.5);
    ActionOf(*w, "ActionExamplesAtStart")->setChecked(false);
    w->SaveSettings(settings);
    w->SetLanguage(Language::German);
    MainWindow again;
    again.RestoreSettings(settings);
    QCOMPARE(CurrentLanguage(), Language::English);
    QCOMPARE(again.ChosenScale(), 1.5);
    QVERIFY(!ActionOf(again, "ActionExamplesAtStart")->isChecked());
    again.SetLanguage(Language::German);
  }
};

QTEST_MAIN(ClassroomTest)
#include "classroom_test.moc"
