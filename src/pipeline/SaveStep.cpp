/*
 * Joins the naming rule to the file writes. The target method only proposes a path; it is claimed
 * in save or moveIn, which must follow before the next item asks for its own.
 */
#include "pipeline/SaveStep.h"

#include "pipeline/ImageCopy.h"

namespace batch {

QString SaveStep::target(const QString& folder, const QString& fileName,
                         const QString& itemText, const QString& extension) const
{
    return m_names.targetFor(folder, fileName, itemText, extension);
}

void SaveStep::save(const QByteArray& image, const QString& target, const QString& itemText)
{
    // The write comes before the claim: when it throws, the claim is skipped and the name stays
    // free for later items.
    saveReplacing(image, target);
    m_names.claim(target, itemText);
}

void SaveStep::moveIn(const QString& imageFile, const QString& target, const QString& itemText)
{
    copyReplacing(imageFile, target);
    m_names.claim(target, itemText);
}

} // namespace batch
