#pragma once

#include "widgets/modal_overlay.h"

class QLabel;

/// The progress of reading a document: spinner, the promise of patience, the page being read, and
/// "取消". It cannot be dismissed by a tap beside it; Escape cancels like the button.
class DocumentProgressDialog : public ModalOverlay
{
    Q_OBJECT
public:
    /// `title` says what is being read, over the promise of patience; by default a PDF.
    explicit DocumentProgressDialog(QWidget *context, const QString &title = {});

    void setPage(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_page;
};
