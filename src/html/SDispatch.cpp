// Handles on page objects: the last one gone releases the registry entry.
#include "html/SDispatch.h"

#include "html/DomRegistry.h"

SDispatch::SDispatch(const std::shared_ptr<DomRegistry>& registry, int id, unsigned generation, const SString& kinds)
    : ref(new Ref{registry, id, generation, kinds})
{
}

SDispatch::Ref::~Ref()
{
    if (auto owner = registry.lock(); owner && id > 0)
        owner->release(id, generation);
}

std::shared_ptr<DomRegistry> SDispatch::current() const
{
    if (!ref)
        return nullptr;
    auto owner = ref->registry.lock();
    if (!owner || owner->getGeneration() != ref->generation)
        return nullptr;
    return owner;
}
