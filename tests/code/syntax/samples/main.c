#include <stdio.h>

/* Reads the sensor once */
int main(void)
{
    const char *name = "sonar";
    int distance = 42;
    if (distance < 10)
        return 1;
    printf("%s: %d cm\n", name, distance);
    return 0;
}
