/*
 * Offers the examples in a list with the chosen one's text beside it, and asks the main window to
 * open one. A list row is used directly as an index into Examples(), so the list must keep that
 * order and must not be sorted.
 */
#include "example_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "example_library.h"
#include "main_window.h"
#include "widgets.h"

ExampleDialog::ExampleDialog(MainWindow* main) : QDialog(main), main_(main) {
  setObjectName("ExampleDialog");
  // The dialog deletes itself when closed, so it has to be created with new and not used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  SetTitle(this, "Beispiele");
  auto* intro = new QLabel(this);
  SetWords(intro, "Ein Beispiel öffnen oder mit einer leeren Platte beginnen:");
  list_ = new QListWidget(this);
  list_->setObjectName("ExampleList");
  for (const Example& e : Examples()) list_->addItem(e.In(CurrentLanguage()).title);
  text_ = new QTextBrowser(this);
  auto* open = new QPushButton(this);
  open->setObjectName("OpenExample");
  SetWords(open, "Öffnen");
  open->setDefault(true);
  auto* empty = new QPushButton(this);
  empty->setObjectName("EmptyPlate");
  SetWords(empty, "Leere Platte");
  auto* offer = new QCheckBox(this);
  offer->setObjectName("OfferAtStart");
  SetWords(offer, "Beim Start anbieten");
  // Set before the connection below, so showing the stored choice does not write it back.
  offer->setChecked(main->OffersExamplesAtStart());
  connect(offer, &QCheckBox::toggled, main, &MainWindow::SetOfferExamplesAtStart);
  auto* choose = new QHBoxLayout;
  choose->addWidget(list_, 2);
  choose->addWidget(text_, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(offer);
  buttons->addStretch(1);
  buttons->addWidget(empty);
  buttons->addWidget(open);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(choose, 1);
  layout->addLayout(buttons);
  connect(list_, &QListWidget::currentRowChanged, this, &ExampleDialog::ShowChosen);
  connect(list_, &QListWidget::itemActivated, this, &ExampleDialog::OpenChosen);
  connect(open, &QPushButton::clicked, this, &ExampleDialog::OpenChosen);
  // The empty plate needs no call to the main window: the dialog just closes as rejected.
  connect(empty, &QPushButton::clicked, this, &QDialog::reject);
  // Comes after the connections, so that choosing the first row also fills the text.
  list_->setCurrentRow(0);
  connect(&LanguageNotice::Instance(), &LanguageNotice::Changed, this, [this] {
    // Renaming the items in place keeps the selection. The current row does not change, so no
    // signal comes and the text has to be refreshed by hand.
    for (int k = 0; k < list_->count(); ++k) list_->item(k)->setText(Examples()[static_cast<std::size_t>(k)].In(CurrentLanguage()).title);
    ShowChosen();
  });
  PlaceBeside(this, main, QSize(640, 420));
}

void ExampleDialog::ShowChosen() {
  const int row = list_->currentRow();
  if (row >= 0) text_->setHtml(Examples()[static_cast<std::size_t>(row)].Html(CurrentLanguage()));
}

void ExampleDialog::OpenChosen() {
  const int row = list_->currentRow();
  // The row is -1 when nothing is chosen. If the main window does not open the example, the dialog
  // stays for another choice.
  if (row >= 0 && main_->OpenExample(row)) accept();
}
