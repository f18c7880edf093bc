#pragma once

#include "encoder/request.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace batch {

// One item that cannot be encoded with a run's options.
struct Unencodable
{
    qsizetype position = 0; // counting from 1
    QString reason;         // the encoder library's reason
};

// What checking a run's items before it starts found, in list order.
struct ItemCheck
{
    qsizetype total = 0;
    std::vector<Unencodable> unencodable;
};

// Checks the texts at positions first, first + step, ... (counting from 0)
// the way Print Sheet does: each symbol is made in process (makeItemModules)
// and dropped. `checked` counts the texts done; a set `stop` ends the check
// early. Safe to run on several threads at once.
std::vector<Unencodable> checkItems(const QStringList& texts, const encoder::EncodeRequest& request,
                                    qsizetype first, qsizetype step,
                                    std::atomic<qsizetype>* checked = nullptr,
                                    const std::atomic<bool>* stop = nullptr);

// Checks every text on two threads while the calling (window) thread handles
// its events; `between` is called every few milliseconds with the count
// checked so far and returns false to stop. Nothing when stopped.
std::optional<ItemCheck> checkItemsAnswering(const QStringList& texts,
                                             const encoder::EncodeRequest& request,
                                             const std::function<bool(qsizetype)>& between);

// The summary shown before a run when some items cannot be encoded: how many
// of all, the first few texts, the first reason in the window's words, the
// window option that would help, and what the two answers do.
QString itemCheckSummary(const ItemCheck& check, const QStringList& texts,
                         const encoder::EncodeRequest& request);

// The summary's button that starts the run all the same.
QString runAnywayButton();

} // namespace batch
