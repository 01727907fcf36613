#pragma once

#include <QString>

#include <functional>
#include <memory>

struct Pix;

/// One Tesseract engine for the pages of one document, started on the first page that needs it:
/// "chi_sim" alone, page segmentation mode 6. Blocking: run it off the GUI thread.
class OcrEngine
{
public:
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine &) = delete;
    OcrEngine &operator=(const OcrEngine &) = delete;

    /// The text of an 8-bit grey image (rows `bytesPerRow` apart) whose text was rendered at `dpi`.
    /// Throws DocumentTextError (Reason::OcrUnavailable without the language data, Reason::Cancelled
    /// when `isCancelled` says so during recognition).
    QString read(const unsigned char *grey, int width, int height, int bytesPerRow, int dpi,
                 const std::function<bool()> &isCancelled);
    /// The same for a Leptonica image of any depth.
    QString read(Pix *image, int dpi, const std::function<bool()> &isCancelled);

private:
    void start();
    QString recognise(const std::function<bool()> &isCancelled);

    struct Api;
    std::unique_ptr<Api> m_api;
};
