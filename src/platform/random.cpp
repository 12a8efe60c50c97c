#include "platform/random.h"

namespace velto {

namespace {

thread_local CRandomGenerator threadGenerator;

}  // namespace

void SRand(uint32_t seed)
{
    threadGenerator = CRandomGenerator(seed);
}

int Rand()
{
    return threadGenerator.Next();
}

}  // namespace velto
