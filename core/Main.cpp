// Entry point of the softphone.
#include <cstdio>

int main()
{
	std::fputs("Orvane Softphone: the user interface is not built yet; nothing to run.\n", stderr);
	return 0;
}
