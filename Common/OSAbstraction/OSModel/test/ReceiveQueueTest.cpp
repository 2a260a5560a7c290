#include "QueueElement.h"
#include "ReceiveQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stop_token>
#include <thread>

namespace
{
constexpr uint32_t REQUEST = 30001;
constexpr uint32_t ANSWER = 30002;
constexpr uint32_t OTHER = 30003;

QueueElement* numbered(uint32_t classWord, uint32_t number)
{
    QueueElement* element = QueueElement::MakePlain(sizeof number, classWord);
    std::memcpy(element->payload() + 4, &number, sizeof number);
    return element;
}

uint32_t numberOf(QueueElement* element)
{
    uint32_t number = 0;
    std::memcpy(&number, element->payload() + 4, sizeof number);
    return number;
}
}  // namespace

// A receiver that asks and is answered at once watches its queue between the exchanges instead of
// sleeping: what comes meanwhile must still be taken in order, past the elements its filter leaves, and
// a kill must still end its wait.
TEST(ReceiveQueueTest, AReceiverInAnExchangeTakesEveryAnswerInOrderAndAKillEndsItsWait)
{
    constexpr uint32_t EXCHANGES = 2000;
    const int answersOnly[] = {1, static_cast<int>(ANSWER)};
    ReceiveQueue requests;
    ReceiveQueue answers;
    std::thread partner([&] {
        for (uint32_t number = 0; number < EXCHANGES; ++number)
        {
            QueueElement* request = nullptr;
            ASSERT_EQ(ReceiveQueue::WaitResult::Taken, requests.Take(nullptr, nullptr, {}, request));
            // Something the receiver's filter leaves comes before each answer.
            ASSERT_TRUE(answers.Append(numbered(OTHER, number)));
            ASSERT_TRUE(answers.Append(numbered(ANSWER, numberOf(request))));
            QueueElement::Free(request);
        }
    });
    for (uint32_t number = 0; number < EXCHANGES; ++number)
    {
        ASSERT_TRUE(requests.Append(numbered(REQUEST, number)));
        QueueElement* answer = nullptr;
        ASSERT_EQ(ReceiveQueue::WaitResult::Taken, answers.Take(answersOnly, nullptr, {}, answer));
        EXPECT_EQ(number, numberOf(answer));
        QueueElement::Free(answer);
    }
    partner.join();
    // The elements the filter left are all there, oldest first.
    for (uint32_t number = 0; number < EXCHANGES; ++number)
    {
        QueueElement* other = answers.TryTake(nullptr);
        ASSERT_NE(nullptr, other);
        EXPECT_EQ(OTHER, other->classWord);
        EXPECT_EQ(number, numberOf(other));
        QueueElement::Free(other);
    }
    EXPECT_TRUE(answers.IsEmpty());
    // The last waits were answered at once, so this one watches first; the kill ends it all the same.
    std::stop_source kill;
    std::thread killer([&] { kill.request_stop(); });
    QueueElement* none = nullptr;
    EXPECT_EQ(ReceiveQueue::WaitResult::KillPending, answers.Take(answersOnly, nullptr, kill.get_token(), none));
    killer.join();
    EXPECT_EQ(nullptr, none);
}
