#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace batch {

// A map from 64-bit digests to 64-bit digests in 16 bytes per entry and
// about 20 on average: open addressing, split into 256 parts that each grow
// by a quarter when seven eighths full, so growing never holds much more
// than the table itself. Key 0 is taken as 1.
class DigestTable
{
public:
    std::optional<quint64> find(quint64 key) const;
    void insertOrAssign(quint64 key, quint64 value);
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    struct Slot
    {
        quint64 key = 0; // 0: empty
        quint64 value = 0;
    };
    using Part = std::vector<Slot>;
    static std::size_t slotOf(quint64 key, std::size_t slots);
    static Slot* lookUp(Part& part, quint64 key);
    void grow(Part& part, std::size_t& used);

    std::array<Part, 256> m_parts;
    std::array<std::size_t, 256> m_used = {};
    qsizetype m_size = 0;
};

} // namespace batch
