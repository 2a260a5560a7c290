#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FixedPoint.h"
#include "RemoteSig.h"

// The analog-output service's channel list, from provider to user: six parallel lists whose entry i
// belongs to the same channel. Travels whole. Only the process that holds the signal touches it.
class RemoteAnalogOutListSig : public RemoteSig
{
    TYPED_OBJECT(RemoteAnalogOutListSig)

public:
    static constexpr uint32_t CLASS_ID = 58;

    RemoteAnalogOutListSig();
    ~RemoteAnalogOutListSig() override;

    // The RemoteSig part, the number of entries (4 bytes), then per entry the channel id (1 byte), the
    // two texts (characters and a zero byte each) and the three numbers (the form of FixedPoint). The
    // entries are as many as the longest list has; a shorter list gives its entries past its end as 0
    // and empty texts. Reading appends the entries to the lists; it trusts the count only as far as the
    // stream holds whole entries, and fails the pass at the first entry that is not whole.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    std::vector<uint8_t> getChannelIds() const { return channelIds; }
    void setChannelIds(const std::vector<uint8_t>& list) { channelIds = list; }
    std::vector<std::string> getTexts1() const { return texts1; }
    void setTexts1(const std::vector<std::string>& list) { texts1 = list; }
    std::vector<std::string> getTexts2() const { return texts2; }
    void setTexts2(const std::vector<std::string>& list) { texts2 = list; }
    std::vector<FixedPoint> getNumbers1() const { return numbers1; }
    void setNumbers1(const std::vector<FixedPoint>& list) { numbers1 = list; }
    std::vector<FixedPoint> getNumbers2() const { return numbers2; }
    void setNumbers2(const std::vector<FixedPoint>& list) { numbers2 = list; }
    std::vector<FixedPoint> getNumbers3() const { return numbers3; }
    void setNumbers3(const std::vector<FixedPoint>& list) { numbers3 = list; }

private:
    // One channel's entry of the six lists.
    struct Entry
    {
        uint8_t channelId = 0;
        std::string text1;
        std::string text2;
        FixedPoint number1;
        FixedPoint number2;
        FixedPoint number3;

        void serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    };

    uint32_t entryCount() const;
    Entry entryAt(uint32_t index) const;
    void append(const Entry& entry);

    std::vector<uint8_t> channelIds;
    std::vector<std::string> texts1;
    std::vector<std::string> texts2;
    std::vector<FixedPoint> numbers1;
    std::vector<FixedPoint> numbers2;
    std::vector<FixedPoint> numbers3;
};
