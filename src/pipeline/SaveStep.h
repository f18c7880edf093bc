#pragma once

#include "pipeline/FileNameRule.h"

#include <QByteArray>
#include <QString>

namespace batch {

// The step every item of a run takes once its image is made and has read
// back, in item order: its name (the file-name rule and the collision suffix),
// the atomic save under that name, and the claim that keeps later items of
// the run off it. The window's run and HeadlessRun both take it; the window
// puts each part in a statement of its own.
class SaveStep
{
public:
    // Keeps every image of the run away from the path (the run's own report).
    void reserve(const QString& path) { m_names.reserve(path); }
    // The path under which the image of the item is saved in the folder.
    QString target(const QString& folder, const QString& fileName, const QString& itemText,
                   const QString& extension) const;
    // Saves image bytes made in memory at the target and claims it for the
    // text. Throws StatementFailure; nothing is claimed then.
    void save(const QByteArray& image, const QString& target, const QString& itemText);
    // The same for an image the encoder program wrote to a temporary file,
    // which may be used up.
    void moveIn(const QString& imageFile, const QString& target, const QString& itemText);

private:
    RunFileNames m_names;
};

} // namespace batch
