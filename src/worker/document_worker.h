#pragma once

#include "platform/document_text_reader.h"
#include "worker_limits.h"

#include <functional>

/// Reads a document (PDF with OCR of scanned pages, .docx, .odt) in tarnvik-document-worker, a
/// process started for this one file under WorkerLimits. Whatever the file does to the worker (a
/// crash, an endless page, memory running out, an answer too long) ends only the worker: the caller
/// gets DocumentTextError with damagedDocumentText(). Blocking: the app runs it off the GUI thread.
namespace DocumentWorker {
struct Hooks
{
    /// Before each page: its number from 1, and the page count.
    std::function<void(int page, int pageCount)> progress;
    /// Polled while the worker runs; true kills it and fails with Reason::Cancelled.
    std::function<bool()> isCancelled;
};

/// The worker program: $TARNVIK_DOCUMENT_WORKER, else beside the running program (an installed
/// app, or a build folder's), else in ../libexec/tarnvik, else where this build made it. Empty
/// when there is none.
QString program();

/// Throws DocumentTextError.
DocumentText read(const QString &path, const Hooks &hooks = {}, const WorkerLimits::Limits &limits = {});

/// The wall-clock time the worker may go without a word before it is taken for stuck: a page that
/// waits rather than computes (a named pipe, a stalled network file) escapes the CPU limit.
int stallSeconds(const WorkerLimits::Limits &limits);
} // namespace DocumentWorker
