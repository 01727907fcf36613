#pragma once

#include <QString>

#include <optional>

/// Files opened with the app from outside (a double-clicked share file or backup). Registered in
/// NativeFeatures; without one the app never hears of a file. A file opened while the app runs
/// comes in through opened_file::receiveOpenedFile.
class OpenedFiles
{
public:
    virtual ~OpenedFiles() = default;

    /// The file the app was started with, given once; none afterwards or without one.
    virtual std::optional<QString> takePendingFile() = 0;
};
