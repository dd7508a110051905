// The offer at the start: the examples to open, each with its text, or an
// empty plate; it can be turned off for the next starts.
#pragma once

#include <QDialog>

class MainWindow;
class QListWidget;
class QTextBrowser;

class ExampleDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ExampleDialog(MainWindow* main);

 private:
  void ShowChosen();
  void OpenChosen();

  MainWindow* main_;
  QListWidget* list_;
  QTextBrowser* text_;
};
