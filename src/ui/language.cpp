/*
 * Keeps the window's texts in the chosen language. The setters store a text's German source as a
 * property on the widget or action, and PutWords turns that property into the shown text.
 * SwitchLanguage changes the shared current language and the installed translators, puts the
 * stored texts again, and then tells listeners through LanguageNotice, for texts that are built at
 * run time.
 */
#include "language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include "widgets.h"

namespace {

// Names of dynamic properties. A property that was never set reads as invalid, which is how
// PutWords tells which of words, title and tip an object has.
constexpr char kWords[] = "moveplateWords", kTitle[] = "moveplateTitle", kTip[] = "moveplateTip";
// A text's own English, for texts that bring both languages (the settings'
// captions): used in place of the translator's.
constexpr char kWordsEnglish[] = "moveplateWordsEnglish", kTipEnglish[] = "moveplateTipEnglish";

Language current = Language::German;
// Null until SwitchLanguage has loaded them, and null again when a file could not be loaded.
QTranslator* qtGerman = nullptr;
QTranslator* english = nullptr;

// Returns the text's own English if there is one and English is current; otherwise the German
// source goes through Tr.
QString Source(const QObject* o, const char* key, const char* englishKey = nullptr) {
  if (englishKey && current == Language::English && o->property(englishKey).isValid())
    return QString::fromUtf8(o->property(englishKey).toByteArray());
  return Tr(o->property(key).toByteArray().constData());
}

// The widget's class decides which setter takes the words. Words on a widget of another class are
// stored but not shown.
void PutWords(QWidget* w) {
  if (w->property(kWords).isValid()) {
    const QString text = Source(w, kWords, kWordsEnglish);
    if (auto* label = qobject_cast<QLabel*>(w)) SetFittingText(label, text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(w)) menu->setTitle(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(text);
  }
  if (w->property(kTitle).isValid()) w->setWindowTitle(Source(w, kTitle));
  if (w->property(kTip).isValid()) w->setToolTip(Source(w, kTip, kTipEnglish));
}

void PutWords(QAction* a) {
  if (a->property(kWords).isValid()) a->setText(Source(a, kWords));
  if (a->property(kTip).isValid()) a->setToolTip(Source(a, kTip));
}

// allWidgets includes hidden windows, so a closed guide is translated too. An action may be
// reached both through actions() and as a child; it then gets the same text twice.
void PutAll() {
  for (QWidget* w : QApplication::allWidgets()) {
    PutWords(w);
    for (QAction* a : w->actions()) PutWords(a);
    for (QAction* a : w->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) PutWords(a);
  }
}

}  // namespace

QString LocalReason(const mp::Reason& why) {
  return QString::fromStdString(current == Language::English ? why.English() : why.German());
}

Language CurrentLanguage() { return current; }

const char* LanguageKey(Language language) { return language == Language::English ? "en" : "de"; }

// Any key but "en" gives German, so an unknown settings value still yields a language.
Language LanguageFromKey(const QString& key) { return key == "en" ? Language::English : Language::German; }

// Needs the application object, which becomes the translators' parent.
bool SwitchLanguage(Language language) {
  auto* app = QCoreApplication::instance();
  if (!qtGerman) {
    qtGerman = new QTranslator(app);
    english = new QTranslator(app);
    if (!qtGerman->load(QLocale(QLocale::German), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete qtGerman;
      qtGerman = nullptr;
    }
    if (!english->load(":/i18n/moveplate_en.qm")) {
      delete english;
      english = nullptr;
    }
  }
  // Set before PutAll, because Source and LocalReason read it.
  current = language;
  const bool inEnglish = language == Language::English;
  QLocale::setDefault(inEnglish ? QLocale(QLocale::English, QLocale::UnitedKingdom) : QLocale(QLocale::German, QLocale::Germany));
  if (qtGerman) {
    if (inEnglish) QCoreApplication::removeTranslator(qtGerman);
    else QCoreApplication::installTranslator(qtGerman);
  }
  if (english) {
    if (inEnglish) QCoreApplication::installTranslator(english);
    else QCoreApplication::removeTranslator(english);
  }
  // Comes after the translators are exchanged, since Tr asks the installed ones. Listeners to
  // Changed then find everything already in the new language.
  PutAll();
  emit LanguageNotice::Instance().Changed();
  return inEnglish ? english != nullptr : qtGerman != nullptr;
}

void SetWords(QWidget* widget, const char* german) {
  // An invalid QVariant removes a dynamic property, so English left from an earlier Wording cannot
  // win.
  widget->setProperty(kWordsEnglish, QVariant());  // the translator's English from now on
  widget->setProperty(kWords, QByteArray(german));
  PutWords(widget);
}

void SetWords(QWidget* widget, mp::Wording words) {
  widget->setProperty(kWords, QByteArray(words.german));
  widget->setProperty(kWordsEnglish, QByteArray(words.english));
  PutWords(widget);
}

void SetTip(QWidget* widget, mp::Wording words) {
  widget->setProperty(kTipEnglish, QByteArray(words.english));
  widget->setProperty(kTip, QByteArray(words.german));
  PutWords(widget);
}

void SetWords(QAction* action, const char* german) {
  action->setProperty(kWords, QByteArray(german));
  PutWords(action);
}

void SetTitle(QWidget* window, const char* german) {
  window->setProperty(kTitle, QByteArray(german));
  window->setWindowTitle(Tr(german));
}

void SetTip(QWidget* widget, const char* german) {
  widget->setProperty(kTipEnglish, QVariant());
  widget->setProperty(kTip, QByteArray(german));
  widget->setToolTip(Tr(german));
}

void SetTip(QAction* action, const char* german) {
  action->setProperty(kTip, QByteArray(german));
  action->setToolTip(Tr(german));
}

LanguageNotice& LanguageNotice::Instance() {
  static LanguageNotice notice;
  return notice;
}
