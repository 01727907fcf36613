/*
 * Shows reading progress as a centred modal overlay: a spinner, a heading with a patience hint, a
 * page line that starts empty and is filled by setPage, and a text-style cancel button wired to
 * QDialog::reject. Mouse presses go to QDialog's handler only when they land on the panel; presses
 * beside it are dropped, so the overlay cannot be dismissed that way.
 */
#include "document_progress_dialog.h"

#include "import_ui.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "widgets/spinner.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

DocumentProgressDialog::DocumentProgressDialog(QWidget *context, const QString &title)
    : ModalOverlay(context, Placement::Center)
{
    // An empty title falls back to the PDF heading, which is why callers pass an empty string for
    // PDFs.
    const QString heading = title.isEmpty() ? QStringLiteral("正在提取PDF文字") : title;
    setObjectName(QStringLiteral("pdfProgressDialog"));
    setAccessibleName(heading);
    QVBoxLayout *col = panelLayout();
    col->setSpacing(14);
    col->addWidget(new Spinner(36, Colors::Teal, panel()), 0, Qt::AlignHCenter);
    QLabel *text = ImportUi::label(heading + QStringLiteral("…\n扫描版每页约1~3秒，请耐心等待"),
                                   Metrics::Body, QFont::Normal, Colors::Text, panel());
    text->setObjectName(QStringLiteral("pdfProgressText"));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    m_page = ImportUi::label(QString(), Metrics::Small, QFont::Normal, Colors::TextSecondary, panel());
    m_page->setObjectName(QStringLiteral("pdfProgressPage"));
    m_page->setAlignment(Qt::AlignCenter);
    col->addWidget(m_page);
    auto *cancel = new QPushButton(QStringLiteral("取消"), panel());
    cancel->setObjectName(QStringLiteral("pdfProgressCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    // Without autoDefault, pressing Enter does not trigger the cancel button and end the reading.
    cancel->setAutoDefault(false);
    // reject emits rejected and then finished; the reader listens to both, cancelling its work and
    // deleting the dialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    col->addWidget(cancel, 0, Qt::AlignHCenter);
}

void DocumentProgressDialog::setPage(const QString &text)
{
    m_page->setText(text);
}

void DocumentProgressDialog::mousePressEvent(QMouseEvent *event)
{
    // Only what lies on the panel; a tap beside it does not stop the reading.
    if (panel()->geometry().contains(event->position().toPoint()))
        QDialog::mousePressEvent(event);
}
