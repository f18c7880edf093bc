/*
 * Opens a non-modal dialog showing a picture read from disk, or the reason it could not be read.
 * Each dialog carries its path as a property, so a later request with the same owner finds it
 * among the owner's direct children and raises it. A closed dialog deletes itself, and the next
 * request builds a new one.
 */
#include "options/HelpPicture.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace options {

namespace {

const char kPathProperty[] = "helpPicturePath";

QDialog* shownWindow(QWidget* owner, const QString& path)
{
    // With no owner there are no children to search, so each call opens a new window.
    if (!owner)
        return nullptr;
    for (QDialog* window : owner->findChildren<QDialog*>(QStringLiteral("HelpPictureWindow"),
                                                          Qt::FindDirectChildrenOnly))
        if (window->property(kPathProperty).toString() == path)
            return window;
    return nullptr;
}

} // namespace

QDialog* showHelpPicture(QWidget* owner, const QString& path, const QString& title)
{
    if (QDialog* shown = shownWindow(owner, path)) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return shown;
    }

    auto* window = new QDialog(owner);
    // shownWindow finds the dialog by this name and the path property together; without either, a
    // repeat request would open a duplicate.
    window->setObjectName(QStringLiteral("HelpPictureWindow"));
    window->setProperty(kPathProperty, path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setModal(false);

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("HelpPicture"));
    picture->setAlignment(Qt::AlignCenter);
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Keeps markup characters in a path from being read as rich text.
        picture->setTextFormat(Qt::PlainText);
        picture->setWordWrap(true);
        picture->setText(QStringLiteral("The picture %1 cannot be shown: %2.")
                             .arg(QDir::toNativeSeparators(path), reader.errorString()));
        picture->setMargin(12);
    } else {
        picture->setPixmap(QPixmap::fromImage(image));
    }
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("HelpPictureArea"));
    // The label must have its content by now: a scroll area that does not resize its widget takes
    // the size hint at this call.
    area->setWidget(picture);
    // The message wraps to the window's width, while a picture keeps its size and scrolls.
    area->setWidgetResizable(image.isNull());
    area->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(area);
    layout->addWidget(buttons);

    // The picture at its own size, within most of the screen.
    QSize wanted = image.isNull() ? QSize(480, 160) : image.size() + QSize(40, 80);
    // Each side is limited separately: with 1920 × 1080 available, a wanted 2040 × 680 becomes
    // 1728 × 680.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 0.9);
    window->resize(wanted);
    window->show();
    buttons->button(QDialogButtonBox::Close)->setFocus();
    return window;
}

} // namespace options
