#include "platform/random.h"

namespace velto {

namespace {

thread_local CRandomGenerator threadGenerator;

}  // namespace

[[gnu::hot]] void SRand(uint32_t seed, int droppedDraws)
{
    CRandomGenerator generator(seed);
    for (; droppedDraws > 0; --droppedDraws)
        generator.Next();
    threadGenerator = generator;
}

int Rand()
{
    return threadGenerator.Next();
}

}  // namespace velto
