// A module export reached only by its decorated name, as the client's modules are.
extern "C" int SmokeDecoratedImpl(int value)
{
    return value * 2 + 1;
}
