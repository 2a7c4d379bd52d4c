/* A module whose setup function registers nothing.  Built under its own name
 * it loads but adds no class; built under another name it lacks the setup
 * function the host looks for. */
#if defined(_WIN32)
__declspec(dllexport)
#endif
void noclass_setup(void)
{
}
