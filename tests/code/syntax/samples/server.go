package main

import "fmt"

// Port of the status page
const port = 8080

func main() {
	for i := 0; i < 3; i++ {
		fmt.Println("starting", port)
	}
	var ready bool = true
	if ready {
		return
	}
}
