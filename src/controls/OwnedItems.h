/*
 * A base for collections that own their items through unique_ptr and hand out raw pointers.
 * Derived classes add with Append and remove with Take; the public part only reads.
 */
#pragma once

#include <memory>
#include <vector>

namespace vimbrel::controls {

// The owned items of a collection in their order.
template <typename T> class TOwnedItems {
public:
    int Count() const { return int(m_items.size()); }
    // index must be valid.
    T *GetItem(int index) const { return m_items.at(std::size_t(index)).get(); }
    // Linear search by address; -1 when the item is not held, nullptr included.
    int IndexOf(const T *item) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].get() == item) {
                return int(i);
            }
        }
        return -1;
    }

protected:
    // Protected, so the template cannot be deleted through a base pointer.
    ~TOwnedItems() = default;
    T *Append(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    std::unique_ptr<T> Take(int index)
    {
        // Ownership moves to the caller before the erase; later items shift down one index.
        std::unique_ptr<T> item = std::move(m_items.at(std::size_t(index)));
        m_items.erase(m_items.begin() + index);
        return item;
    }

    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace vimbrel::controls
