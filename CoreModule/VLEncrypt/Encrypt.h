// CoreModule - core communication library
// IEncrypt: a payload cipher made by the cipher factory; users treat it as the class of its name.
#pragma once

namespace vlq
{

class IEncrypt
{
public:
    virtual ~IEncrypt() = default;
};

} // namespace vlq
