/*
 * A hash table from 64-bit keys to values, split by the key's top byte into parts that grow
 * separately. Collisions move to the next slot, wrapping at the end, and key 0 marks an empty
 * slot.
 */
#include "pipeline/DigestTable.h"

namespace batch {

namespace {

quint64 stored(quint64 key)
{
    // Key 0 is held as 1 and so shares that key's entry.
    return key == 0 ? 1 : key;
}

} // namespace

// The top byte picks the part; the rest, scaled to the part's size, the slot.
std::size_t DigestTable::slotOf(quint64 key, std::size_t slots)
{
    // The 128-bit product keeps the result below slots: a shifted key of 2^63 with 16 slots gives
    // 8.
    return std::size_t((unsigned __int128)(key << 8) * slots >> 64);
}

DigestTable::Slot* DigestTable::lookUp(Part& part, quint64 key)
{
    // Never full, so an empty slot ends every search.
    for (std::size_t i = slotOf(key, part.size());; i = i + 1 == part.size() ? 0 : i + 1) {
        Slot& slot = part[i];
        if (slot.key == key || slot.key == 0)
            return &slot;
    }
}

std::optional<quint64> DigestTable::find(quint64 key) const
{
    key = stored(key);
    const Part& part = m_parts[key >> 56];
    if (part.empty())
        return std::nullopt;
    const Slot* slot = lookUp(const_cast<Part&>(part), key);
    if (slot->key == 0)
        return std::nullopt;
    return slot->value;
}

void DigestTable::grow(Part& part, std::size_t& used)
{
    // At most seven eighths full: 16 slots take 14 keys, and the next insertion grows the part to
    // 20.
    if (8 * (used + 1) <= 7 * part.size())
        return;
    Part larger(std::max<std::size_t>(16, part.size() + part.size() / 4));
    // Slots depend on the part's size, so each entry is placed anew.
    for (const Slot& slot : part)
        if (slot.key != 0)
            *lookUp(larger, slot.key) = slot;
    part.swap(larger);
}

void DigestTable::insertOrAssign(quint64 key, quint64 value)
{
    key = stored(key);
    const std::size_t index = key >> 56;
    Part& part = m_parts[index];
    std::size_t& used = m_used[index];
    // Must precede lookUp, since growing would leave its pointer dangling.
    grow(part, used);
    Slot* slot = lookUp(part, key);
    if (slot->key == 0) {
        slot->key = key;
        ++used;
        ++m_size;
    }
    slot->value = value;
}

} // namespace batch
