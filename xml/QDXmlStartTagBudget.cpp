// xml - XML documents
// QDXmlStartTagBudget: CQDXmlStartTagBudget, what the attributes of one start tag may hold so that
// the house parser reads them back, and the setter that clips texts from outside to it.
#include "QDXmlStartTagBudget.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "PXP_Parser.h"
#include "QDXmlAttribute.h"
#include "QDXmlElement.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Measures the attributes of a start tag against the parser's limits and shortens new values until
// they fit. The budget object only adds up counts and bytes: Add charges one attribute, and
// ValueRoom tells what is left for further ones without changing the totals. The clipping setter
// first charges the attributes that it will not overwrite, then divides the remaining room among
// the new values, and only then touches the element.
bool IsNamespaceDeclaration(const char* name, int length)
{
    // A bare "xmlns:" of 6 bytes does not count, as at least one prefix byte must follow.
    return (length == 5 && std::memcmp(name, "xmlns", 5) == 0) || (length > 6 && std::memcmp(name, "xmlns:", 6) == 0);
}

// The length of the longest head of the text that has at most most bytes and ends at a character
// boundary.
int CharacterHead(const char* text, int length, int most)
{
    if (length <= most)
        return length;
    int cut = std::max(most, 0);
    // text[cut] is the first byte left out; while it is a UTF-8 continuation byte, the cut would
    // split a character. For the bytes 61 C3 A9 and most 2, the cut moves from 2 to 1.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}
} // namespace

bool CQDXmlStartTagBudget::Add(const char* name, int nameLength, int valueLength)
{
    const PXP_Limits& limits = PXP_DEFAULT_LIMITS;
    ++m_nCount;
    // The extra byte is the terminator: name "id" with value "7" costs 3 name bytes and 2 value
    // bytes. A refused attribute stays counted.
    m_nNameBytes += nameLength + 1;
    m_nValueBytes += valueLength + 1;
    // This refusal is not remembered in the totals, so a later Add can return true again; callers
    // must heed each result.
    if (IsNamespaceDeclaration(name, nameLength) && valueLength > PXP_MAX_URI)
        return false;
    return m_nCount <= limits.nMaxAttributes && m_nNameBytes <= limits.nNameSize && m_nValueBytes <= limits.nValueSize;
}

int CQDXmlStartTagBudget::ValueRoom(const std::vector<int>& nameLengths) const
{
    const PXP_Limits& limits = PXP_DEFAULT_LIMITS;
    const int count = m_nCount + static_cast<int>(nameLengths.size());
    const int names = std::accumulate(nameLengths.begin(), nameLengths.end(), m_nNameBytes,
                                      [](int sum, int length) { return sum + length + 1; });
    // With nothing counted yet and names of 2 and 4 bytes, 8 name bytes are used and 4096 - 2 =
    // 4094 value bytes remain. A result of 0 still admits empty values.
    const int room = limits.nValueSize - m_nValueBytes - static_cast<int>(nameLengths.size());
    return count > limits.nMaxAttributes || names > limits.nNameSize || room < 0 ? -1 : room;
}

void QDXmlSetClippedAttributes(CQDXmlElement* pElement, const std::vector<std::pair<const char*, CQDString>>& attributes)
{
    if (pElement == nullptr)
        return;
    const auto isSet = [&attributes](const CQDXmlChars& name) {
        return std::any_of(attributes.begin(), attributes.end(), [&name](const auto& attribute) {
            return std::strlen(attribute.first) == static_cast<size_t>(name.GetLength()) &&
                   std::memcmp(attribute.first, name.GetText(), name.GetLength()) == 0;
        });
    };
    CQDXmlStartTagBudget budget;
    CQDXmlNamedNodeMap* map = pElement->GetAttributes();
    for (CQDXmlNodeIterator it = map->Begin(); !it.IsEnd(); it.Next())
    {
        const auto* attribute = static_cast<const CQDXmlAttribute*>(it.Get());
        // Old values about to be overwritten must not use up room; their names are counted through
        // nameLengths instead.
        if (!isSet(attribute->GetNameChars()))
            budget.Add(attribute->GetNameChars().GetText(), attribute->GetNameChars().GetLength(),
                       attribute->GetValueChars().GetLength());
    }
    std::vector<int> nameLengths;
    for (const auto& attribute : attributes)
        nameLengths.push_back(static_cast<int>(std::strlen(attribute.first)));
    // Turns -1 into 0, which makes every new value empty.
    int left = std::max(budget.ValueRoom(nameLengths), 0);
    // The shortest values first: what one leaves of its share goes to those after it.
    std::vector<size_t> order(attributes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&attributes](size_t a, size_t b) {
        return attributes[a].second.GetLength() < attributes[b].second.GetLength();
    });
    std::vector<int> kept(attributes.size(), 0);
    for (size_t i = 0; i < order.size(); ++i)
    {
        const CQDString& value = attributes[order[i]].second;
        // With 10 bytes for lengths 2, 9 and 9, the shares are 10/3 = 3 (2 used), 8/2 = 4 and 4/1
        // = 4. Bytes lost at a character boundary pass on likewise.
        const int share = left / static_cast<int>(order.size() - i);
        kept[order[i]] = CharacterHead(value.GetBuffer(), value.GetLength(), share);
        left -= kept[order[i]];
    }
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        const CQDString& value = attributes[i].second;
        // The temporary string puts a terminator at the cut and lives until SetAttribute returns.
        pElement->SetAttribute(attributes[i].first,
                               std::string(value.GetBuffer(), static_cast<size_t>(kept[i])).c_str());
    }
}
