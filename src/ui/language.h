// The window's language: German as the form was made (its buttons keep their
// English captions), or English throughout. The texts are written here in
// German; Qt's translator gives their English (moveplate_en.ts).
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include "model/reason.h"
#include "plate/settings.h"

class QAction;
class QWidget;

enum class Language { German, English };

// The context every text of the window is translated in.
class Words {
  Q_DECLARE_TR_FUNCTIONS(MovePlate)
};

// A text in the window's language; german is its German source.
inline QString Tr(const char* german) { return Words::tr(german); }
// A reason in the window's language, from the catalogue's two words.
QString LocalReason(const mp::Reason& why);

Language CurrentLanguage();
// Installs the translators for the language (Qt's own German for its
// dialogs; this program's English) and puts every text set by the
// functions below into it. False when a translation file is missing.
bool SwitchLanguage(Language language);
// Words for a language's menu entry and its settings key ("de", "en").
const char* LanguageKey(Language language);
Language LanguageFromKey(const QString& key);

// Texts that follow the language: kept as their German source on the
// object and put again whenever the language changes. A label's, button's
// or check box's text, an action's text, a menu's title, a top-level
// window's title, a tooltip.
void SetWords(QWidget* widget, const char* german);
void SetWords(QAction* action, const char* german);
void SetTitle(QWidget* window, const char* german);
void SetTip(QWidget* widget, const char* german);
void SetTip(QAction* action, const char* german);
// The same for a text that brings its own English.
void SetWords(QWidget* widget, mp::Wording words);
void SetTip(QWidget* widget, mp::Wording words);
// The same, for an action or menu just made: gives it back.
template <class T>
T* Worded(T* made, const char* german) {
  SetWords(made, german);
  return made;
}

// Tells who shows texts made at run time ("Tempo: max", the guide) that
// the language changed.
class LanguageNotice : public QObject {
  Q_OBJECT
 public:
  static LanguageNotice& Instance();
 signals:
  void Changed();
};
